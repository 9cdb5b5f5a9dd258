// The ultrasound section's tables and pure helpers.
import { formatarNumero, lerNumero } from "../../kit/numbers";
import { numeroParaCampo, type Diferenca, type GruposDoEstudo, type NivelDaDiferenca } from "../../widgets/exam_texts";

export type Sitio = "pretibial" | "anteriorThigh" | "lateralLeg";
export type CampoDeEspessura =
  | "pretibialRightMm"
  | "pretibialLeftMm"
  | "anteriorThighRightMm"
  | "anteriorThighLeftMm"
  | "lateralLegRightMm"
  | "lateralLegLeftMm";
export type FormularioDeUltrassom = Record<CampoDeEspessura, string>;
export type GrauNkvt = "normal" | "grade1" | "grade2" | "grade3" | "grade4";

export const ULTRASSOM_VAZIO: FormularioDeUltrassom = {
  pretibialRightMm: "",
  pretibialLeftMm: "",
  anteriorThighRightMm: "",
  anteriorThighLeftMm: "",
  lateralLegRightMm: "",
  lateralLegLeftMm: "",
};

export const SITIOS_DE_ULTRASSOM: readonly {
  sitio: Sitio;
  rotulo: string;
  direita: CampoDeEspessura;
  esquerda: CampoDeEspessura;
  dica: string;
}[] = [
  {
    sitio: "pretibial",
    rotulo: "Pré-tibial",
    direita: "pretibialRightMm",
    esquerda: "pretibialLeftMm",
    dica: "Melhor preditor isolado. Terço médio da face anterior da perna, sobre a tíbia.",
  },
  {
    sitio: "anteriorThigh",
    rotulo: "Coxa anterior",
    direita: "anteriorThighRightMm",
    esquerda: "anteriorThighLeftMm",
    dica: "Face anterior da coxa, no ponto médio.",
  },
  {
    sitio: "lateralLeg",
    rotulo: "Face lateral da perna",
    direita: "lateralLegRightMm",
    esquerda: "lateralLegLeftMm",
    dica: "Face lateral da perna, no terço médio.",
  },
];

export const NOMES_DOS_SITIOS = Object.fromEntries(SITIOS_DE_ULTRASSOM.map((s) => [s.sitio, s.rotulo])) as Readonly<
  Record<Sitio, string>
>;

export const GRAUS_NKVT: readonly { valor: GrauNkvt; rotulo: string; descricao: string }[] = [
  { valor: "normal", rotulo: "Normal", descricao: "Padrão em camadas, septos lineares e regulares, sem nódulos." },
  { valor: "grade1", rotulo: "NKVT 1", descricao: "Arquitetura preservada, septos finos, disrupção menor que 50 %." },
  { valor: "grade2", rotulo: "NKVT 2", descricao: "Arquitetura abaulada, septos irregulares, cerca de 50 % de disrupção." },
  {
    valor: "grade3",
    rotulo: "NKVT 3",
    descricao: "Fenótipo inflamatório: nódulos hiperecogênicos, derme espessada e junção irregular.",
  },
  {
    valor: "grade4",
    rotulo: "NKVT 4",
    descricao: "Fenótipo fibrótico: disrupção septal maior que 50 %, septos verticalizados, sem nódulos.",
  },
];

// Where the authors are not at hand, a study is named by its subject and year.
export const REFERENCIA_DOS_CRITERIOS =
  "Dravell et al., 2021. Critérios ultrassonográficos para o diagnóstico de quorlane: espessura derme–fáscia em " +
  "três sítios de cada perna, com pontos de corte e médias por grupo.";
export const REFERENCIA_DA_CLASSIFICACAO =
  "Estudo de uma classificação ultrassonográfica qualitativa do quorlane, em graus NKVT (2025).";

export type Par = [number, number];

export interface RegraDoSitio {
  site: Sitio;
  cutoffMm: number;
  sensitivity: Par;
  specificity: Par;
  auc: Par;
}

export interface MedidaDoUltrassom {
  site: Sitio;
  side: "right" | "left";
  thicknessMm: number;
  rule: RegraDoSitio;
  aboveCutoff: boolean;
  groups: GruposDoEstudo | null;
}

export interface AssimetriaDoSitio {
  site: Sitio;
  asymmetry: Diferenca & { level: NivelDaDiferenca };
  cutoffDiscordant: boolean;
}

export interface AvaliacaoDoUltrassom {
  measurements: MedidaDoUltrassom[];
  pretibialMeanMm: number | null;
  pretibialAboveCutoff: boolean;
  pretibialDifferenceMm: number | null;
  asymmetry: AssimetriaDoSitio[];
}

export interface LeituraDoUltrassom {
  measurements: Partial<Record<CampoDeEspessura, number | null>> & { nkvt?: GrauNkvt | null };
  filled: string[];
  files: string[];
  model: string;
  convertedFromCm: boolean;
  warnings: string[];
}

const CORTES_DE_FABRICA: Readonly<Record<Sitio, number>> = { pretibial: 11.7, anteriorThigh: 17.9, lateralLeg: 8.4 };

// The evaluation's cut-off once it has measured the site, the built-in one before.
export function corteDoSitio(sitio: Sitio, avaliacao: AvaliacaoDoUltrassom | null): number {
  return avaliacao?.measurements.find((m) => m.site === sitio)?.rule.cutoffMm ?? CORTES_DE_FABRICA[sitio];
}

export function medidasDoFormulario(f: FormularioDeUltrassom, nkvt: string): Record<string, number | string | null> {
  const medidas: Record<string, number | string | null> = {};
  for (const chave of Object.keys(ULTRASSOM_VAZIO) as CampoDeEspessura[]) medidas[chave] = lerNumero(f[chave]);
  medidas.nkvt = nkvt === "" ? null : nkvt;
  return medidas;
}

export function formularioDaLeitura(l: LeituraDoUltrassom): FormularioDeUltrassom {
  const f = { ...ULTRASSOM_VAZIO };
  for (const chave of Object.keys(ULTRASSOM_VAZIO) as CampoDeEspessura[])
    f[chave] = numeroParaCampo(l.measurements?.[chave], 1);
  return f;
}

// One number when the pair agrees, else the range.
export function faixaOuValor([baixo, alto]: Par): string {
  return baixo === alto ? formatarNumero(baixo, 2) : `${formatarNumero(baixo, 2)} a ${formatarNumero(alto, 2)}`;
}

// The rules of the measured sites, one per site in order of first appearance.
export function regrasDosSitios(medidas: readonly MedidaDoUltrassom[]): RegraDoSitio[] {
  const regras: RegraDoSitio[] = [];
  for (const m of medidas) if (!regras.some((r) => r.site === m.site)) regras.push(m.rule);
  return regras;
}

export function textoDoDesempenho(r: RegraDoSitio): string {
  return (
    `${NOMES_DOS_SITIOS[r.site]}: corte ${formatarNumero(r.cutoffMm, 1)} mm · sensibilidade ${faixaOuValor(r.sensitivity)}` +
    ` · especificidade ${faixaOuValor(r.specificity)} · AUC ${faixaOuValor(r.auc)}`
  );
}
