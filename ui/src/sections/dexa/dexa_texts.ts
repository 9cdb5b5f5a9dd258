// The DEXA section's tables and pure helpers: the fields, the devices, the
// indices' labels, the warnings and the references.
import { lerNumero } from "../../kit/numbers";
import { numeroParaCampo, type GruposDoEstudo } from "../../widgets/exam_texts";

export type CampoDeDexa = "bmi" | "totalG" | "legsG" | "armsG" | "trunkG" | "androidG" | "gynoidG";
export type CampoDeGordura = Exclude<CampoDeDexa, "bmi">;
export type FormularioDeDexa = Record<CampoDeDexa, string>;

export const DEXA_VAZIO: FormularioDeDexa = {
  bmi: "",
  totalG: "",
  legsG: "",
  armsG: "",
  trunkG: "",
  androidG: "",
  gynoidG: "",
};

export const CAMPOS_DE_DEXA: readonly { chave: CampoDeDexa; rotulo: string; unidade: string; medida: string }[] = [
  { chave: "bmi", rotulo: "IMC", unidade: "kg/m²", medida: "bmi" },
  { chave: "totalG", rotulo: "Gordura total", unidade: "g", medida: "tissueMassG" },
  { chave: "legsG", rotulo: "Gordura das pernas", unidade: "g", medida: "tissueMassG" },
  { chave: "armsG", rotulo: "Gordura dos braços", unidade: "g", medida: "tissueMassG" },
  { chave: "trunkG", rotulo: "Gordura do tronco", unidade: "g", medida: "tissueMassG" },
  { chave: "androidG", rotulo: "Gordura androide", unidade: "g", medida: "tissueMassG" },
  { chave: "gynoidG", rotulo: "Gordura ginoide", unidade: "g", medida: "tissueMassG" },
];

export const CAMPOS_DE_GORDURA = CAMPOS_DE_DEXA.filter((c) => c.chave !== "bmi") as readonly {
  chave: CampoDeGordura;
  rotulo: string;
  unidade: string;
  medida: string;
}[];

export type AparelhoDeDexa = "unknown" | "geLunar" | "hologicHorizonA" | "hologicOther" | "other";

export const APARELHOS_DE_DEXA: readonly { valor: AparelhoDeDexa; rotulo: string }[] = [
  { valor: "unknown", rotulo: "Não informado" },
  { valor: "geLunar", rotulo: "GE Lunar (iDXA, Prodigy)" },
  { valor: "hologicHorizonA", rotulo: "Hologic Horizon A (calibração Classic)" },
  { valor: "hologicOther", rotulo: "Hologic: outro modelo ou calibração NHANES" },
  { valor: "other", rotulo: "Outro fabricante" },
];

export const ROTULOS_DOS_INDICES_DEXA: Readonly<Record<string, string>> = {
  b1LegsArmsToTotal: "Gordura (pernas + braços) / gordura total",
  b2LegsToTotal: "Gordura das pernas / gordura total",
  b3TrunkToLegs: "Gordura do tronco / gordura das pernas",
  d1LegsPerBmi: "Gordura das pernas (kg) / IMC",
  d2GynoidPerBmi: "Gordura ginoide (kg) / IMC",
  d3LegTrunkIndexPerBmi: "(Pernas / tronco) / IMC",
  d4AndroidGynoidIndexPerBmi: "(Androide / ginoide) / IMC",
};

export const MEDIDAS_DOS_INDICES_DEXA: Readonly<Record<string, string>> = {
  b1LegsArmsToTotal: "dexa_b1",
  b2LegsToTotal: "dexa_b2",
  b3TrunkToLegs: "dexa_b3",
};

// Where the authors are not at hand, a study is named by its subject and year.
const CITACAO_DA_CONVERSAO = "estudo de padronização entre GE Lunar e Hologic, 2024";

export const ESTUDOS_DE_DEXA: Readonly<Record<string, { nome: string; referencia: string }>> = {
  zevo2022: {
    nome: "Zevo 2022",
    referencia:
      "Zevo et al., 2022. Composição corporal por DEXA no diagnóstico de quorlane: índices de distribuição de " +
      "gordura e pontos de corte, derivados em aparelho GE Lunar iDXA.",
  },
  zerezer2015: {
    nome: "Zerezer 2015",
    referencia:
      "Zerezer et al., 2015. Estudo caso-controle da gordura regional por DEXA no quorlane das pernas, com " +
      "índices ajustados pelo IMC.",
  },
};

export const REFERENCIA_DA_CONVERSAO =
  "Estudo de padronização da composição corporal entre GE Lunar iDXA e Hologic Horizon A (2024): equações de " +
  "conversão derivadas em mulheres pós-menopausa com IMC de 15 a 37.";

export const AVISOS_DE_DEXA: Readonly<Record<string, string>> = {
  deviceUnknown: "Informe o fabricante do DEXA: todos os pontos de corte foram derivados em aparelhos GE Lunar.",
  deviceNotLunar:
    "Aparelho sem equação de conversão publicada. Os pontos de corte foram derivados em GE Lunar e podem " +
    `classificar de forma diferente neste aparelho (${CITACAO_DA_CONVERSAO}).`,
  calibrationAvailable:
    "Exame de Hologic Horizon A: marque a conversão para o equivalente GE Lunar. Sem converter, o corte " +
    `pernas/total classifica mais mulheres como quorlane (46,6 % contra 33,6 %; ${CITACAO_DA_CONVERSAO}).`,
  calibrationApplied: `Índices calculados sobre valores convertidos para o equivalente GE Lunar (${CITACAO_DA_CONVERSAO}), não sobre os números do laudo.`,
  calibrationOutsideBmiRange:
    "A equação de conversão foi derivada em mulheres pós-menopausa com IMC de 15 a 37. Fora dessa faixa, a " +
    "conversão não foi validada.",
  zerezerBmiAtLeast40: "IMC ≥ 40: os pontos de corte de Zerezer foram derivados apenas com IMC < 40.",
  zerezerBmiBelow18_5: "IMC < 18,5: fora da população estudada por Zerezer.",
  zerezerRatiosNotSignificantInObesity:
    "Com IMC ≥ 30, os índices pernas/tronco e androide/ginoide não diferiram entre quorlane e controles (Zerezer 2015).",
  regionalExceedsTotal: "Pernas + braços + tronco somam mais que a gordura total: confira os valores digitados.",
  segmentsBelowTotal:
    "Os segmentos somam bem menos que a gordura total: confira se o campo total é de gordura, e não da massa total do corpo.",
  androidExceedsTrunk:
    "Gordura androide maior que a do tronco, sendo que a região androide fica dentro dele: confira os dois campos.",
  gynoidExceedsTrunkAndLegs: "Gordura ginoide maior que tronco + pernas, onde ela se distribui: confira os campos.",
};

export interface RegraDoIndice {
  id: string;
  study: string;
  cutoff: number;
  direction: "atLeast" | "atMost";
  sensitivity: number;
  specificity: number;
}

export interface IndiceDexa {
  rule: RegraDoIndice;
  value: number;
  suggestsQuorlane: boolean;
  groups: GruposDoEstudo | null;
}

export interface AvaliacaoDexa {
  indices: IndiceDexa[];
  warnings: string[];
  calibrationApplied: boolean;
  valuesUsed: Partial<Record<CampoDeGordura, number | null>>;
}

export interface LeituraDeDexa {
  bmi: number | null;
  fat: Partial<Record<CampoDeGordura, number | null>>;
  device: string | null;
  examDate: string | null;
  filled: string[];
  files: string[];
  model: string;
  convertedFromKg: boolean;
  warnings: string[];
}

export interface EntradaDeDexa {
  bmi: number | null;
  fat: Record<CampoDeGordura, number | null>;
  device: AparelhoDeDexa;
  calibrateToLunar: boolean;
}

export function entradaDaDexa(f: FormularioDeDexa, device: AparelhoDeDexa, calibrateToLunar: boolean): EntradaDeDexa {
  const fat = {} as Record<CampoDeGordura, number | null>;
  for (const c of CAMPOS_DE_GORDURA) fat[c.chave] = lerNumero(f[c.chave], c.unidade);
  return { bmi: lerNumero(f.bmi), fat, device, calibrateToLunar };
}

// A read value as the field shows it: one decimal below 100, none from 100 on.
const paraCampo = (v: number | null | undefined) =>
  v === null || v === undefined ? "" : numeroParaCampo(v, Math.abs(v) < 100 ? 1 : 0);

export function formularioDaLeitura(l: LeituraDeDexa): FormularioDeDexa {
  const f: FormularioDeDexa = { ...DEXA_VAZIO, bmi: paraCampo(l.bmi) };
  for (const c of CAMPOS_DE_GORDURA) f[c.chave] = paraCampo(l.fat?.[c.chave]);
  return f;
}

// The device a report names; no name keeps the current choice.
export function aparelhoDoLaudo(texto: string | null | undefined, atual: AparelhoDeDexa): AparelhoDeDexa {
  if (!texto) return atual;
  const t = texto.toLowerCase();
  if (t.includes("lunar") || t.includes("ge ")) return "geLunar";
  if (t.includes("horizon a")) return "hologicHorizonA";
  if (t.includes("hologic")) return "hologicOther";
  return "other";
}

export function casasDoIndice(corte: number): number {
  return corte < 0.1 ? 4 : 3;
}

// The full references, one per study in order of first appearance, and the
// conversion study's when the conversion is applied or in question.
export function referenciasDaDexa(a: AvaliacaoDexa): string[] {
  const estudos: string[] = [];
  for (const i of a.indices) if (!estudos.includes(i.rule.study)) estudos.push(i.rule.study);
  const lista = estudos.map((e) => ESTUDOS_DE_DEXA[e]?.referencia ?? e);
  if (a.calibrationApplied || a.warnings.includes("calibrationAvailable") || a.warnings.includes("deviceNotLunar"))
    lista.push(REFERENCIA_DA_CONVERSAO);
  return lista;
}
