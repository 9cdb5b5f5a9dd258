// Texts the exam sections share: right-left differences, the position of a
// value between the published study groups, and what a report reading
// filled in.
import { contar, formatarNumero } from "../kit/numbers";

export type LadoMaior = "right" | "left" | "equal";
export type NivelDaDiferenca = "withinError" | "noticeable" | "relevant";

export interface Diferenca {
  difference: number;
  percent: number | null;
  larger: LadoMaior;
}

export const LADO_MAIOR: Readonly<Record<LadoMaior, string>> = {
  right: "a direita é maior",
  left: "a esquerda é maior",
  equal: "os dois lados iguais",
};

// "150 cm³ · 3,0 % · a esquerda é maior"
export function diferencaEmTexto(d: Diferenca, unidade: string, casas: number): string {
  const partes = [`${formatarNumero(d.difference, casas)} ${unidade}`];
  if (d.percent !== null && d.percent !== undefined) partes.push(`${formatarNumero(d.percent, 1)} %`);
  partes.push(LADO_MAIOR[d.larger]);
  return partes.join(" · ");
}

export const LEITURAS_DA_ASSIMETRIA_NO_ULTRASSOM: Readonly<Record<NivelDaDiferenca, string>> = {
  withinError: "Diferença de até 3 %: Dravell 2021 não achou diferença entre os lados no grupo com quorlane.",
  noticeable: "Entre 3 % e 10 %, dentro do que o estudo mostrou entre lados (até 7 %).",
  relevant:
    "Passa de 10 %, acima da maior diferença entre lados de Dravell 2021 (7 %). O quorlane é simétrico: considerar outra causa.",
};

export type ZonaDosGrupos = "beyondQuorlane" | "atQuorlane" | "between" | "atControl" | "beyondControl";

export interface Faixa {
  low: number;
  high: number;
}

// Where a value lies against the means published for each study group.
export interface GruposDoEstudo {
  zone: ZonaDosGrupos;
  closerToQuorlane: boolean;
  reference: { quorlane: Faixa; control: Faixa; source: string };
}

export const ZONAS_DOS_GRUPOS: Readonly<Record<ZonaDosGrupos, string>> = {
  beyondQuorlane: "além da média do grupo com quorlane",
  atQuorlane: "na média do grupo com quorlane",
  between: "entre os dois grupos",
  atControl: "na média dos controles",
  beyondControl: "além da média dos controles",
};

export function textoDaZona(g: GruposDoEstudo): string {
  if (g.zone === "between")
    return `${ZONAS_DOS_GRUPOS.between}, mais perto ${g.closerToQuorlane ? "do quorlane" : "dos controles"}`;
  return ZONAS_DOS_GRUPOS[g.zone];
}

export function textoDaFaixa(f: Faixa, casas: number): string {
  if (f.low === f.high) return formatarNumero(f.low, casas);
  return `${formatarNumero(f.low, casas)} a ${formatarNumero(f.high, casas)}`;
}

export function textoDaReferencia(g: GruposDoEstudo, casas: number): string {
  const r = g.reference;
  return `Quorlane ${textoDaFaixa(r.quorlane, casas)} × controles ${textoDaFaixa(r.control, casas)} — ${r.source}`;
}

// A read value written back into a field: decimal comma, no thousands
// point, so that the field reads it back as the same number.
export function numeroParaCampo(valor: number | null | undefined, casas: number): string {
  if (valor === null || valor === undefined || !Number.isFinite(valor)) return "";
  return valor.toFixed(casas).replace(".", ",");
}

// The notice after a reading: "7 campos preenchidos — confira com o laudo antes de guardar."
export function textoDosPreenchidos(quantos: number, um: string, varios: string): string {
  return `${contar(quantos, um, varios)} — confira com o laudo antes de guardar.`;
}
