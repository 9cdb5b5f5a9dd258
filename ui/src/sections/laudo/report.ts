// Pure pieces of the consultation report: which day shows, the plan's
// templates and the texts of the changes.
import { rotuloDoTipo } from "../../kit/constants";
import { formatarDia, somarDias, somarMeses } from "../../kit/dates";
import {
  chaveDoTexto,
  itemDoTextoParaConferir,
  itemParaConferir,
  referenciasDosResultados,
  resultadosEmTexto,
  type ItemParaConferir,
} from "../../kit/blood_results";
import { casasDaMudancaDeSangue, ehDeSangue, formatarMudanca } from "../../kit/numbers";
import { ROTULO_DA_DUVIDA_DA_PESAGEM } from "../../kit/patient_sex";
import type {
  Consulta,
  DetalheDoRegistro,
  LinhaDaComparacao,
  MetricaDaConsulta,
  MetricaDoRegistro,
  RegistroDaConsulta,
  RetornoDaConduta,
  SangueDoLaudo,
} from "./types";

export const GRAFICOS_NO_LAUDO = 3;

const UM_ANO_EM_DIAS = 365;

// The chosen day when the list has it, else the latest consultation.
export function consultaMostrada(lista: readonly Consulta[], escolhido: string | null): Consulta | null {
  return lista.find((c) => c.date === escolhido) ?? lista[0] ?? null;
}

const emMeses = (meses: number) => (meses === 1 ? "1 mês" : `${meses} meses`);

// An interval of whole months, as the plan's return is read.
export const prazoEmMeses = (meses: number): RetornoDaConduta => ({
  kind: "count",
  unit: "months",
  from: meses,
  to: meses,
  text: emMeses(meses),
});

// The day `n` months, weeks or days after `dia`; half a month more is
// fifteen days after the months.
function depoisDe(dia: string, unidade: RetornoDaConduta["unit"], n: number, meio = false): string | null {
  if (unidade === "months") {
    const volta = somarMeses(dia, n);
    return volta !== null && meio ? somarDias(volta, 15) : volta;
  }
  return somarDias(dia, unidade === "weeks" ? 7 * n : n);
}

export const ALTA_NA_FOLHA = "Alta do acompanhamento: não há retorno marcado.";

// What the patient handout of the consultation of `dia`, made on `hoje`,
// says of the return, as the program writes it: the count after the
// consultation, or after `hoje` once that day has passed (a span's two days
// from the same day); the plan's own day while it has not passed; a plan
// that sets no day as it says; null for no return date (an interval of 0,
// a plan's day gone).
export function retornoDaFolha(dia: string, prazo: RetornoDaConduta | number, hoje: string): string | null {
  const p = typeof prazo === "number" ? prazoEmMeses(prazo) : prazo;
  if (p.kind === "none") return "Sem necessidade de retorno.";
  if (p.kind === "discharge") return ALTA_NA_FOLHA;
  if (p.kind === "ifNeeded") return "Sem retorno marcado: volte quando precisar.";
  if (p.kind === "date") return p.date && p.date >= hoje ? `Voltar em ${formatarDia(p.date)}.` : null;
  if ((p.kind !== "count" && p.kind !== "range") || !p.from) return null;
  const meio = p.half === true;
  let desde = dia;
  let volta = depoisDe(desde, p.unit, p.from, meio);
  if (volta !== null && volta < hoje) {
    desde = hoje;
    volta = depoisDe(desde, p.unit, p.from, meio);
  }
  if (volta === null) return null;
  const aPartir = ` — ${p.text} a partir de hoje.`;
  if (p.kind === "count") return `Voltar em ${formatarDia(volta)}${aPartir}`;
  const ate = depoisDe(desde, p.unit, p.to ?? p.from);
  return ate === null ? null : `Voltar entre ${formatarDia(volta)} e ${formatarDia(ate)}${aPartir}`;
}

const semDia = (r: RetornoDaConduta | null | undefined) =>
  r?.kind === "none" || r?.kind === "ifNeeded" || r?.kind === "discharge";

// The return the handout counts with, as the program chooses it: the
// patient's own interval (unless it is 0 and the plan says there is no
// return, discharges her, or only if needed), else the plan's when it reads, else the
// settings' (6 when they hold none); undefined while the settings are not
// read.
export function prazoDaFolha(
  doPaciente: number | null,
  daConduta: RetornoDaConduta | null | undefined,
  padrao: number | undefined,
): RetornoDaConduta | undefined {
  if (doPaciente !== null) return doPaciente === 0 && semDia(daConduta) ? daConduta! : prazoEmMeses(doPaciente);
  if (daConduta && daConduta.kind !== "unread") return daConduta;
  return padrao === undefined ? undefined : prazoEmMeses(padrao);
}

// What the plan says of the return, in a sentence: "fala em retorno em 8
// semanas", "diz que não há necessidade de retorno".
function oQueACondutaDiz(r: RetornoDaConduta): string {
  if (r.kind === "none") return "diz que não há necessidade de retorno";
  if (r.kind === "discharge") return "dá alta do acompanhamento";
  if (r.kind === "ifNeeded") return "fala em retorno só se necessário";
  if (r.kind === "date") return `marca o retorno para ${r.text}`;
  return `fala em retorno em ${r.text}`;
}

// What the page says when the return set for the patient is not the one the
// plan names, since the handout prints both: null when they agree or the
// plan names none it can read.
export function retornoQueDiscorda(doPaciente: number | null, daConduta: RetornoDaConduta | null | undefined): string | null {
  if (doPaciente === null || !daConduta || daConduta.kind === "unread") return null;
  const igual =
    doPaciente === 0
      ? semDia(daConduta)
      : daConduta.kind === "count" && daConduta.unit === "months" && daConduta.from === doPaciente && !daConduta.half;
  if (igual) return null;
  const combinado =
    doPaciente === 0
      ? "o retorno combinado está sem lembrete, e a folha sai sem data de retorno"
      : `o retorno combinado é de ${emMeses(doPaciente)}, e a folha sai com ${emMeses(doPaciente)}`;
  return `A conduta ${oQueACondutaDiz(daConduta)}, mas ${combinado}. Mude o “Retorno combinado” ou a conduta para que digam o mesmo.`;
}

// What the page says when the plan names a return the program cannot
// count, and so cannot print: what the handout prints instead. Null for any
// other plan.
export function retornoNaoLido(
  doPaciente: number | null,
  daConduta: RetornoDaConduta | null | undefined,
  padrao: number | undefined,
): string | null {
  if (daConduta?.kind !== "unread") return null;
  const naoLe = `O app não consegue ler o retorno que a conduta escreve (“${daConduta.text}”)`;
  if (doPaciente === 0) return `${naoLe}: a folha sai sem data de retorno, como no “Retorno combinado”. Confira se é o que a conduta diz.`;
  if (doPaciente !== null)
    return `${naoLe}: a folha sai com o “Retorno combinado”, de ${emMeses(doPaciente)}. Confira se é o que a conduta diz.`;
  const meses = padrao === undefined ? "o retorno das configurações" : `${emMeses(padrao)}, o retorno das configurações`;
  return `${naoLe}: a folha sai com ${meses}. Escolha o “Retorno combinado” ou escreva na conduta, por exemplo, “Retorno em 3 meses”.`;
}

export function acrescentarModelo(texto: string, modelo: string): string {
  const aparado = texto.trim();
  return aparado === "" ? modelo : `${aparado} ${modelo}`;
}

// A previous value of more than a year ago is not "since the last visit".
export function exameAntigo(m: Pick<MetricaDaConsulta, "previousDays">): boolean {
  return (m.previousDays ?? 0) > UM_ANO_EM_DIAS;
}

// A blood result's change takes the decimals its two values were written with.
export function variacaoDaConsulta(
  m: Pick<MetricaDaConsulta, "change" | "previous" | "unit"> & { key?: string; value?: number },
): string {
  const change = m.change ?? 0;
  const temBase = m.previous !== null && m.previous !== undefined && m.previous !== 0;
  const changePercent = temBase ? (change / Math.abs(m.previous as number)) * 100 : null;
  const casas = m.key && ehDeSangue(m.key) ? casasDaMudancaDeSangue(m.previous, m.value) : undefined;
  return formatarMudanca({ change, changePercent, unit: m.unit }, casas);
}

export function variacaoDesdeReferencia(
  l: Pick<LinhaDaComparacao, "change" | "changePercent" | "unit"> & { key?: string; from?: number | null; to?: number | null },
): string {
  const casas = l.key && ehDeSangue(l.key) ? casasDaMudancaDeSangue(l.from, l.to) : undefined;
  return formatarMudanca({ change: l.change ?? 0, changePercent: l.changePercent ?? null, unit: l.unit }, casas);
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

// A row of the report's blood table: a number (a bound with its mark) or a
// result in text, beside its own reference (null when it has none).
export interface LinhaDoSangue {
  rotulo: string;
  metrica: MetricaDoRegistro | null;
  texto: string | null;
  referencia: string | null;
}

// The blood table's rows: the numbers, then the results in text.
export function linhasDoSangue(sangue: SangueDoLaudo): LinhaDoSangue[] {
  const referencias = referenciasDosResultados(sangue);
  return [
    ...sangue.metrics.map((metrica, i) => {
      const d = referencias[i];
      return { rotulo: metrica.label, metrica, texto: null, referencia: d === null ? null : sangue.details[d].value };
    }),
    ...resultadosEmTexto(sangue).map((t) => ({ rotulo: t.label, metrica: null, texto: t.texto, referencia: t.referencia })),
  ];
}

// The blood table's rows that are rated, by their place, and what is sent
// for them: a number by its value, a result in words by its text, each
// beside its own reference, as the program's PDF rates them.
export function itensDoSangueParaConferir(linhas: readonly LinhaDoSangue[]): {
  posicoes: number[];
  itens: ItemParaConferir[];
} {
  const posicoes: number[] = [];
  const itens: ItemParaConferir[] = [];
  linhas.forEach(({ rotulo, metrica, texto, referencia }, i) => {
    if (!referencia) return;
    const item = metrica
      ? itemParaConferir(metrica, referencia)
      : texto === null
        ? null
        : itemDoTextoParaConferir({ texto, key: chaveDoTexto(rotulo) }, referencia);
    if (item === null) return;
    posicoes.push(i);
    itens.push(item);
  });
  return { posicoes, itens };
}

// The marks of a blood result outside the range its laboratory printed, as
// every table of the report prints them.
const MARCA_NO_LAUDO: Readonly<Record<string, string>> = {
  below: " ↓",
  above: " ↑",
  critical_below: " ↓↓ valor crítico",
  critical_above: " ↑↑ valor crítico",
};
export const marcaNoLaudo = (classificacao: string | null | undefined): string | null =>
  MARCA_NO_LAUDO[classificacao ?? ""] ?? null;

// The mark of each "Medidas" row that is one of the blood table's results,
// as that table prints it (`marcas`: by the table's row): the row of a blood
// key is the result of the key at its place among the table's results of
// that key, when the two hold as many and the table is of the day; null for
// any other row.
export function marcasDasMedidas(
  medidas: readonly MetricaDaConsulta[],
  linhas: readonly LinhaDoSangue[],
  marcas: ReadonlyMap<number, string>,
  doDia: boolean,
): (string | null)[] {
  const daChave = (chave: string) => linhas.flatMap((l, i) => (l.metrica?.key === chave ? [i] : []));
  return medidas.map((m, i) => {
    if (!doDia || !ehDoSangue(m.key)) return null;
    const naTabela = daChave(m.key);
    if (naTabela.length !== medidas.filter((o) => o.key === m.key).length) return null;
    const lugar = medidas.slice(0, i).filter((o) => o.key === m.key).length;
    return marcas.get(naTabela[lugar]) ?? null;
  });
}

// Whether the report shows a blood table for the record.
export const temTabelaDoSangue = (sangue: SangueDoLaudo | null): sangue is SangueDoLaudo =>
  sangue !== null && (sangue.metrics.length > 0 || resultadosEmTexto(sangue).length > 0);

// The "Avaliação clínica" lines: every detail of the day's records, less the
// results in text and the references the blood table prints. That table
// holds every collection of its day (`sangue_do_laudo`), so the details left
// out are those of the day's blood records of that day, each reference tied
// to its own result.
export function detalhesDaAvaliacao(
  registros: readonly RegistroDaConsulta[],
  sangue: SangueDoLaudo | null,
): DetalheDoRegistro[] {
  const diaDoSangue = temTabelaDoSangue(sangue) ? sangue.measuredAt.slice(0, 10) : null;
  return registros.flatMap((r) => {
    const naTabela = new Set<number | null>();
    if (r.kind === "blood" && r.measuredAt.slice(0, 10) === diaDoSangue) {
      for (const i of referenciasDosResultados(r)) naTabela.add(i);
      for (const t of resultadosEmTexto(r)) naTabela.add(t.detalhe).add(t.detalheDaReferencia);
    }
    // The mark of a weighing stored over a doubt is the program's, not a finding.
    return r.details.filter((d, i) => !naTabela.has(i) && d.label !== ROTULO_DA_DUVIDA_DA_PESAGEM);
  });
}

// The key's results among the blood records of a day, in collection order,
// each collection's in its own order: the places a day's results hold.
function resultadosDaChaveNoDia(
  registros: readonly RegistroDaConsulta[],
  dia: string,
  chave: string,
): { metrica: MetricaDoRegistro; coleta: string }[] {
  return registros
    .filter((r) => r.kind === "blood" && r.measuredAt.slice(0, 10) === dia)
    .map((r, i) => ({ r, i }))
    .sort((a, b) => (a.r.measuredAt < b.r.measuredAt ? -1 : a.r.measuredAt > b.r.measuredAt ? 1 : a.i - b.i))
    .flatMap(({ r }) => r.metrics.filter((m) => m.key === chave).map((metrica) => ({ metrica, coleta: r.measuredAt })));
}

// The latest day before `dia` whose blood records hold the key, in any unit.
function diaAnteriorDaChave(registros: readonly RegistroDaConsulta[], dia: string, chave: string): string | null {
  let r: string | null = null;
  for (const reg of registros) {
    const d = reg.measuredAt.slice(0, 10);
    if (reg.kind === "blood" && d < dia && (r === null || d > r) && reg.metrics.some((m) => m.key === chave)) r = d;
  }
  return r;
}

// Blood results are the metrics whose key the blood records give them.
const ehDoSangue = (chave: string) => chave.startsWith("sangue_");

// The "Medidas" rows. An analyte measured more than once on the day (the
// consultation keeps one row per key) gives a row for each of its results,
// labelled as the blood table labels them: every result is listed. A result
// repeated on either day (its own or the latest earlier day with the key)
// is set beside the earlier result at its place among the day's results
// (collection order, then each collection's) when both days hold as many,
// or beside the earlier day's one result when it had one (the day's untimed
// repeats are each compared with the earlier visit's value, brought to
// their unit as the program's row brings it); else it has no earlier value. A bound at either end ("< 0,5")
// keeps its mark and makes no change. `registros` are the history's
// records, where the earlier day's results are found.
export function linhasDeMedidas(
  medidas: readonly MetricaDaConsulta[],
  sangue: SangueDoLaudo | null,
  dia: string,
  registros: readonly RegistroDaConsulta[],
): MetricaDaConsulta[] {
  const doDia = sangue && sangue.measuredAt.slice(0, 10) === dia ? sangue.metrics : [];
  return medidas.flatMap((l) => {
    if (!ehDoSangue(l.key)) return [l];
    const hoje = doDia.filter((m) => m.key === l.key);
    const anterior = diaAnteriorDaChave(registros, dia, l.key);
    const antes = anterior ? resultadosDaChaveNoDia(registros, anterior, l.key) : [];
    if (hoje.length < 2 && antes.length < 2) return [l];
    const n = Math.max(hoje.length, 1);
    return Array.from({ length: n }, (_, k) => {
      // The marks are this row's own, set below.
      const base: MetricaDaConsulta = { ...l };
      delete base.qualifier;
      delete base.previousQualifier;
      const linha: MetricaDaConsulta =
        hoje.length >= 2
          ? { ...base, label: hoje[k].label, unit: hoje[k].unit, value: hoje[k].value, ...marca("qualifier", hoje[k].qualifier) }
          : { ...base, ...marca("qualifier", l.qualifier) };
      const par = antes.length === n ? antes[k] : antes.length === 1 ? antes[0] : null;
      const igual = par && par.metrica.unit === linha.unit ? par : null;
      // The earlier day's one result in another unit: the program's row has
      // it already brought to this unit.
      const convertido =
        !igual && antes.length === 1 && linha.unit === l.unit && l.previous !== null && l.previousAt?.slice(0, 10) === anterior;
      const previo = igual
        ? { valor: igual.metrica.value, coleta: igual.coleta, marca: igual.metrica.qualifier }
        : convertido
          ? { valor: l.previous as number, coleta: l.previousAt as string, marca: l.previousQualifier }
          : null;
      const semLimite = !linha.qualifier && !previo?.marca;
      return {
        ...linha,
        previous: previo ? previo.valor : null,
        previousAt: previo ? previo.coleta : null,
        previousDays: previo ? diasEntre(previo.coleta.slice(0, 10), dia) : null,
        change: previo && semLimite ? linha.value - previo.valor : null,
        ...marca("previousQualifier", previo?.marca),
      };
    });
  });
}

// A bound's mark, as the replies carry it: only where there is one.
function marca<K extends "qualifier" | "previousQualifier">(campo: K, valor?: string | null): { [C in K]?: string } {
  return (valor ? { [campo]: valor } : {}) as { [C in K]?: string };
}

// Whole days from one "AAAA-MM-DD" to another.
function diasEntre(de: string, ate: string): number {
  return Math.round((Date.UTC(+ate.slice(0, 4), +ate.slice(5, 7) - 1, +ate.slice(8, 10)) -
    Date.UTC(+de.slice(0, 4), +de.slice(5, 7) - 1, +de.slice(8, 10))) / 86_400_000);
}
