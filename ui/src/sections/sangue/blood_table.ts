// The blood-test section's pure parts: the follow-up table built from the
// stored collections, the decimals of a result, and the texts of a reading.
import { hojeLocal } from "../../kit/dates";
import { formatarNumero } from "../../kit/numbers";
import type { Serie } from "../../widgets/GraficoDaSerie";

export interface Metrica {
  key: string;
  label: string;
  value: number;
  unit: string;
}

export interface Registro {
  kind: string;
  measuredAt: string;
  metrics: Metrica[];
  details: { label: string; value: string }[];
}

export interface ResultadoLido {
  key?: string;
  label: string;
  value: number;
  unit: string;
  reference: string | null;
}

export interface LeituraDeSangue {
  results: ResultadoLido[];
  collectedAt: string | null;
  laboratory: string | null;
  warnings: string[];
  model: string;
  files: string[];
  fromText: boolean;
  sentCharacters: number;
}

export type Classificacao = "below" | "within" | "above" | null;

export interface SerieDoExame extends Serie {
  key: string;
}

export interface CelulaDoAcompanhamento {
  value: number | null;
  reference: string;
}

export interface LinhaDoAcompanhamento {
  key: string;
  label: string;
  unit: string;
  celulas: CelulaDoAcompanhamento[];
}

export interface TabelaDeAcompanhamento {
  datas: string[];
  linhas: LinhaDoAcompanhamento[];
}

export const SUFIXO_DA_REFERENCIA = " (referência)";

// One column per collection day, oldest first; one row per analyte and unit
// in order of first appearance: a result in another unit (a ferritin in
// pmol/L beside ng/mL) is never set beside the others, it has a row of its
// own. Where a day has two collections the first one counts.
export function tabelaDeAcompanhamento(registros: readonly Registro[]): TabelaDeAcompanhamento {
  const sangue = registros
    .filter((r) => r.kind === "blood")
    .sort((a, b) => (a.measuredAt < b.measuredAt ? -1 : a.measuredAt > b.measuredAt ? 1 : 0));
  const primeiroDoDia = new Map<string, Registro>();
  for (const r of sangue) {
    const dia = r.measuredAt.slice(0, 10);
    if (!primeiroDoDia.has(dia)) primeiroDoDia.set(dia, r);
  }
  const datas = [...primeiroDoDia.keys()];
  const linhas: LinhaDoAcompanhamento[] = [];
  const daLinha = (l: LinhaDoAcompanhamento, m: Metrica) => l.key === m.key && l.unit === (m.unit ?? "");
  for (const r of sangue)
    for (const m of r.metrics)
      if (!linhas.some((l) => daLinha(l, m))) linhas.push({ key: m.key, label: m.label, unit: m.unit ?? "", celulas: [] });
  for (const linha of linhas) {
    linha.celulas = datas.map((dia) => {
      const r = primeiroDoDia.get(dia)!;
      const m = r.metrics.find((x) => daLinha(linha, x));
      if (!m) return { value: null, reference: "" };
      const ref = r.details.find((d) => d.label === m.label + SUFIXO_DA_REFERENCIA);
      return { value: m.value, reference: ref?.value ?? "" };
    });
  }
  return { datas, linhas };
}

export function dicaDaCelula(c: CelulaDoAcompanhamento): string | undefined {
  return c.reference ? `Referência: ${c.reference}` : undefined;
}

// The cells that can be rated, as [row, column] pairs, and what is sent for them.
export function celulasParaConferir(tabela: TabelaDeAcompanhamento): { posicoes: [number, number][]; itens: [number, string][] } {
  const posicoes: [number, number][] = [];
  const itens: [number, string][] = [];
  tabela.linhas.forEach((l, i) =>
    l.celulas.forEach((c, j) => {
      if (c.value !== null && c.reference !== "") {
        posicoes.push([i, j]);
        itens.push([c.value, c.reference]);
      }
    }),
  );
  return { posicoes, itens };
}

export function seriesOferecidas(series: readonly SerieDoExame[]): SerieDoExame[] {
  return series.filter((s) => s.key.startsWith("sangue_") && s.points.length >= 2);
}

// The metric key of a series: the values of a unit the program cannot
// convert make a series of their own, keyed "{key}@{unit}".
export const chaveDaMetrica = (chaveDaSerie: string) => chaveDaSerie.split("@")[0];

// The most recent reference the laboratory printed for the series' analyte,
// in the series' unit.
export function referenciaDaSerie(tabela: TabelaDeAcompanhamento, serie: { key: string; unit: string }): string {
  const linha = tabela.linhas.find((l) => l.key === chaveDaMetrica(serie.key) && l.unit === serie.unit);
  if (!linha) return "";
  for (let j = linha.celulas.length - 1; j >= 0; j--) if (linha.celulas[j].reference) return linha.celulas[j].reference;
  return "";
}

export function notaDaLeitura(l: LeituraDeSangue): string {
  const inicio = l.laboratory ? `${l.laboratory} · ` : "";
  const envio = l.fromText
    ? `${formatarNumero(l.sentCharacters, 0)} caracteres enviados, sem imagem`
    : "sem texto no PDF: foi lido como imagem";
  return `${inicio}${l.files.join(", ")} · ${l.model} · ${envio}`;
}

export function dataDaColeta(dia: string): string {
  return `${dia || hojeLocal()}T08:00:00`;
}

export const MARCA_DA_LEITURA: Readonly<Record<string, string>> = { below: " ↓ abaixo", above: " ↑ acima" };
export const MARCA_DA_TABELA: Readonly<Record<string, string>> = { below: " ↓", above: " ↑" };

export const EXTENSOES_DO_LAUDO_DE_SANGUE = ["pdf", "jpg", "jpeg", "png", "heic", "heif", "webp", "tif", "tiff"];
