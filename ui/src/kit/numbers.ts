// Numbers as the clinic types and reads them: decimal comma, thousands point.

const NUMERO = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

// A typed number: blanks anywhere are dropped and the first comma is the
// decimal point; anything else that is not a plain number gives null.
export function lerNumero(texto: string): number | null {
  const limpo = texto.trim().replace(/\s/g, "").replace(",", ".");
  if (!NUMERO.test(limpo)) return null;
  const n = Number(limpo);
  return Number.isFinite(n) ? n : null;
}

const formatadores = new Map<number, Intl.NumberFormat>();

// A value that rounds to zero is written without a sign ("0,00", never
// "-0,00"): a change too small to show is no fall.
export function formatarNumero(valor: number, casas: number): string {
  let f = formatadores.get(casas);
  if (!f) {
    f = new Intl.NumberFormat("pt-BR", { minimumFractionDigits: casas, maximumFractionDigits: casas });
    formatadores.set(casas, f);
  }
  const texto = f.format(valor);
  return texto.startsWith("-") && !/[1-9]/.test(texto) ? texto.slice(1) : texto;
}

// The text of a signed quantity with a plus sign when it shows a rise; a
// fall brings its own minus and a change that rounds to zero no sign.
export function comSinal(valor: number, texto: string): string {
  return valor > 0 && /[1-9]/.test(texto) ? `+${texto}` : texto;
}

// "1 exame", "3 exames": a count with its noun as the count asks.
export const contar = (n: number, um: string, varios: string) => `${n} ${n === 1 ? um : varios}`;

export function casasDecimais(unidade: string, valor: number): number {
  if (unidade === "cm³" || unidade === "g") return 0;
  if (unidade === "") return Number.isInteger(valor) ? 0 : 2;
  return 1;
}

export function formatarValor(valor: number, unidade: string): string {
  const texto = formatarNumero(valor, casasDecimais(unidade, valor));
  return unidade === "" ? texto : `${texto} ${unidade}`;
}

export function valorOuTraco(valor: number | null | undefined, unidade: string): string {
  return valor === null || valor === undefined ? "—" : formatarValor(valor, unidade);
}

export interface Mudanca {
  change: number | null;
  changePercent: number | null;
  unit: string;
}

// "+1,2 kg (+1,7 %)"; a fall brings its own minus, no change no sign.
export function formatarMudanca(linha: Mudanca): string {
  if (linha.change === null || linha.change === undefined) return "—";
  let texto = comSinal(linha.change, formatarValor(linha.change, linha.unit));
  if (linha.changePercent !== null && linha.changePercent !== undefined)
    texto += ` (${comSinal(linha.changePercent, formatarNumero(linha.changePercent, 1))} %)`;
  return texto;
}
