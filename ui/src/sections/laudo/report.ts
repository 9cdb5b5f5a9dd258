// Pure pieces of the consultation report: which day shows, the plan's
// templates and the texts of the changes.
import { rotuloDoTipo } from "../../kit/constants";
import { formatarDia } from "../../kit/dates";
import { formatarMudanca } from "../../kit/numbers";
import type {
  Consulta,
  DetalheDoRegistro,
  LinhaDaComparacao,
  MetricaDaConsulta,
  RegistroDaConsulta,
  SangueDoLaudo,
} from "./types";

export const GRAFICOS_NO_LAUDO = 3;

const UM_ANO_EM_DIAS = 365;

// The chosen day when the list has it, else the latest consultation.
export function consultaMostrada(lista: readonly Consulta[], escolhido: string | null): Consulta | null {
  return lista.find((c) => c.date === escolhido) ?? lista[0] ?? null;
}

export function acrescentarModelo(texto: string, modelo: string): string {
  const aparado = texto.trim();
  return aparado === "" ? modelo : `${aparado} ${modelo}`;
}

// A previous value of more than a year ago is not "since the last visit".
export function exameAntigo(m: Pick<MetricaDaConsulta, "previousDays">): boolean {
  return (m.previousDays ?? 0) > UM_ANO_EM_DIAS;
}

export function variacaoDaConsulta(m: Pick<MetricaDaConsulta, "change" | "previous" | "unit">): string {
  const change = m.change ?? 0;
  const temBase = m.previous !== null && m.previous !== undefined && m.previous !== 0;
  const changePercent = temBase ? (change / Math.abs(m.previous as number)) * 100 : null;
  return formatarMudanca({ change, changePercent, unit: m.unit });
}

export function variacaoDesdeReferencia(l: Pick<LinhaDaComparacao, "change" | "changePercent" | "unit">): string {
  return formatarMudanca({ change: l.change ?? 0, changePercent: l.changePercent ?? null, unit: l.unit });
}

export const ehSintoma = (key: string) => key.startsWith("sintoma_");
export const EVORIX_TOTAL = "evorix_total";

// The pairs [previous, today] sent for the readings, one per symptom with a
// previous score, in the day's order.
export function paresDeSintomas(metricas: readonly MetricaDaConsulta[]): [number, number][] {
  return metricas
    .filter((m) => ehSintoma(m.key) && m.previous !== null && m.previous !== undefined)
    .map((m) => [m.previous as number, m.value]);
}

// The reading of each symptom, matched to the answer by position.
export function leiturasDosSintomas(
  metricas: readonly MetricaDaConsulta[],
  leituras: readonly (string | null)[] | null,
): Map<string, string> {
  const mapa = new Map<string, string>();
  let i = 0;
  for (const m of metricas) {
    if (!ehSintoma(m.key) || m.previous === null || m.previous === undefined) continue;
    const leitura = leituras?.[i++];
    if (typeof leitura === "string") mapa.set(m.key, leitura);
  }
  return mapa;
}

export function tiposDoDia(registros: readonly RegistroDaConsulta[]): string {
  return [...new Set(registros.map((r) => r.kind))].map(rotuloDoTipo).join(" · ");
}

// The day of a local date-time, as a pt-BR date.
export const diaDoMomento = (momento: string) => formatarDia(momento.slice(0, 10));

// The reference detail of a blood result: "Ferritina (referência)".
export const rotuloDaReferencia = (rotulo: string) => `${rotulo} (referência)`;

// The "Avaliação clínica" lines: every detail of the day's records, less the
// references the blood table prints beside their results. That table holds
// every collection of its day (`sangue_do_laudo`), so the references left out
// are those of the day's blood records of that day, each result's own (the
// first detail of its label).
export function detalhesDaAvaliacao(
  registros: readonly RegistroDaConsulta[],
  sangue: SangueDoLaudo | null,
): DetalheDoRegistro[] {
  const diaDoSangue = sangue && sangue.metrics.length > 0 ? sangue.measuredAt.slice(0, 10) : null;
  return registros.flatMap((r) => {
    const naTabela = new Set<number>();
    if (r.kind === "blood" && r.measuredAt.slice(0, 10) === diaDoSangue)
      for (const m of r.metrics) {
        const i = r.details.findIndex((d) => d.label === rotuloDaReferencia(m.label));
        if (i >= 0) naTabela.add(i);
      }
    return r.details.filter((_, i) => !naTabela.has(i));
  });
}
