// Numbers as the clinic types and reads them: decimal comma, thousands point.

const NUMERO = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

// Units whose values are never fractional in practice: a report prints
// them with a thousands point ("25.071 cm³", "12.300 g").
const UNIDADES_INTEIRAS: ReadonlySet<string> = new Set(["g", "cm³", "mg"]);

// A typed number: blanks anywhere are dropped and the first comma is the
// decimal point; anything else that is not a plain number gives null. In a
// field whose unit is never fractional ("g", "cm³", "mg") the number is read
// as a report writes it, as the program reads a report: a comma is always the
// decimal mark; points group thousands when each group after the first has
// exactly three digits and the first one to three ("12.300" is 12300), unless
// only a 0 comes before them; with both marks, the later one is decimal.
export function lerNumero(texto: string, unidade?: string): number | null {
  const semBrancos = texto.trim().replace(/\s/g, "");
  const limpo =
    unidade !== undefined && UNIDADES_INTEIRAS.has(unidade)
      ? separarMilhar(semBrancos)
      : semBrancos.replace(",", ".");
  if (limpo === null || !NUMERO.test(limpo)) return null;
  const n = Number(limpo);
  return Number.isFinite(n) ? n : null;
}

const PONTOS_DE_MILHAR = /^[+-]?(?!0\.)\d{1,3}(\.\d{3})+$/;

function separarMilhar(texto: string): string | null {
  if (!/^[+-]?[\d.,]+$/.test(texto)) return null;
  const virgula = texto.lastIndexOf(",");
  const ponto = texto.lastIndexOf(".");
  if (virgula >= 0 && ponto >= 0) {
    const milhar = virgula < ponto ? "," : ".";
    return texto.split(milhar).join("").replace(",", ".");
  }
  if (virgula >= 0) return texto.replace(",", ".");
  return PONTOS_DE_MILHAR.test(texto) ? texto.split(".").join("") : texto;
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

// A count per volume ("/mm³", "/µL", "células/mm³"): whole cells, printed
// without ",0" ("6.900 /mm³").
const CONTAGEM = /^(c[ée]lulas|c[ée]l\.?)?\s*\/\s*(mm[³3]|[µμu]l|ml)$/i;
export const ehContagem = (unidade: string) => CONTAGEM.test(unidade.trim());

export function casasDecimais(unidade: string, valor: number): number {
  if (unidade === "cm³" || unidade === "g") return 0;
  if (ehContagem(unidade)) return Number.isInteger(valor) ? 0 : 1;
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

// --- Laboratory results --------------------------------------------------------------

// The unit of a titre: the value kept is the dilution (160 for "1/160").
export const UNIDADE_DO_TITULO = "título";

export const ehDeSangue = (key: string) => key.startsWith("sangue_");

// A laboratory value with the decimals it was written with: those of its
// shortest text, up to three below 10, two below 100 and one from 100 up;
// a computed value with more (a unit conversion: 5,5 mmol/L of glucose is
// 99.088 mg/dL) with 0 decimals from 100 up, 1 from 10, else 2. The
// program's documents write them the same way.
export function casasDoLaboratorio(valor: number): number {
  const a = Math.abs(valor);
  const porTamanho = a >= 100 ? 0 : a >= 10 ? 1 : 2;
  const texto = String(a);
  if (!Number.isFinite(valor) || texto.includes("e")) return porTamanho;
  const casas = texto.includes(".") ? texto.length - texto.indexOf(".") - 1 : 0;
  const limite = a < 10 ? 3 : a < 100 ? 2 : 1;
  return casas <= limite ? casas : porTamanho;
}

// A result as the laboratory wrote it: "2,35", "1,015", "6.500", a titre "1/160".
// A bound keeps the mark it was printed with ("< 0,5").
export function formatarResultado(valor: number, unidade: string, marca?: string | null): string {
  const numero =
    unidade === UNIDADE_DO_TITULO && Number.isFinite(valor)
      ? `1/${Math.round(valor)}`
      : formatarNumero(valor, casasDoLaboratorio(valor));
  return marca ? `${marca} ${numero}` : numero;
}

// The same with its unit ("2,35 µUI/mL", "< 0,5 mg/L"); a titre has none.
export function resultadoComUnidade(valor: number, unidade: string, marca?: string | null): string {
  const texto = formatarResultado(valor, unidade, marca);
  return unidade === "" || unidade === UNIDADE_DO_TITULO ? texto : `${texto} ${unidade}`;
}

// A measure of any kind as the reports print it: a blood result as its
// laboratory wrote it, any other as formatarValor does.
export function formatarMedida(valor: number, unidade: string, key: string, marca?: string | null): string {
  return ehDeSangue(key) ? resultadoComUnidade(valor, unidade, marca) : formatarValor(valor, unidade);
}

export function medidaOuTraco(
  valor: number | null | undefined,
  unidade: string,
  key: string,
  marca?: string | null,
): string {
  return valor === null || valor === undefined ? "—" : formatarMedida(valor, unidade, key, marca);
}

// The decimals of a change between two blood results: the more of the two.
export function casasDaMudancaDeSangue(de: number | null | undefined, para: number | null | undefined): number {
  return Math.max(casasDoLaboratorio(de ?? 0), casasDoLaboratorio(para ?? 0));
}

export interface Mudanca {
  change: number | null;
  changePercent: number | null;
  unit: string;
}

// "+1,2 kg (+1,7 %)"; a fall brings its own minus, no change no sign.
// `casas` gives the change's decimals in place of its unit's (a blood
// result's: casasDaMudancaDeSangue).
export function formatarMudanca(linha: Mudanca, casas?: number): string {
  if (linha.change === null || linha.change === undefined) return "—";
  const numero =
    casas === undefined
      ? formatarValor(linha.change, linha.unit)
      : resultadoComCasas(linha.change, casas, linha.unit);
  let texto = comSinal(linha.change, numero);
  if (linha.changePercent !== null && linha.changePercent !== undefined)
    texto += ` (${comSinal(linha.changePercent, formatarNumero(linha.changePercent, 1))} %)`;
  return texto;
}

function resultadoComCasas(valor: number, casas: number, unidade: string): string {
  const texto = formatarNumero(valor, casas);
  return unidade === "" || unidade === UNIDADE_DO_TITULO ? texto : `${texto} ${unidade}`;
}
