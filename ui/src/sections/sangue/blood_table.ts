// The blood-test section's pure parts: the follow-up table built from the
// stored collections, the decimals of a result, and the texts of a reading.
import {
  chaveDoTexto,
  itemDoTextoParaConferir,
  itemParaConferir,
  referenciasDosResultados,
  resultadosEmTexto,
  type DetalheDeSangue,
  type ItemParaConferir,
  type MetricaDeSangue,
  type RegistroDeSangue,
} from "../../kit/blood_results";
import { formatarDia, hojeLocal } from "../../kit/dates";
import { formatarNumero, formatarResultado, resultadoComUnidade } from "../../kit/numbers";
import type { Sexo } from "../../bridge/types";
import type { Serie } from "../../widgets/GraficoDaSerie";

export type { Classificacao } from "../../kit/blood_results";
export { SEM_SEXO_SEM_MARCA } from "../../kit/blood_results";

export interface Registro extends RegistroDeSangue {
  kind: string;
  measuredAt: string;
  metrics: MetricaDeSangue[];
  details: DetalheDeSangue[];
}

// One result of `ler_exame_de_sangue`: a number (a bound with its mark), or
// a result in text kept as written, whose value is then null.
export interface ResultadoLido {
  key?: string | null;
  label: string;
  value: number | null;
  unit: string;
  reference: string | null;
  text?: string | null;
  qualifier?: string | null;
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
  // Read for a patient whose name the report's text does not print: the
  // names it prints, and the sentence that says so.
  otherPatient?: { names: string[]; note: string } | null;
}

// The question before storing a report whose text names someone else.
export function perguntaDeOutraPessoa(outra: { names: readonly string[]; note: string }, paraQuem: string) {
  const nomes =
    outra.names.length === 1 ? outra.names[0] : `${outra.names.slice(0, -1).join(", ")} e ${outra.names[outra.names.length - 1]}`;
  return {
    titulo: `Guardar no histórico de ${paraQuem} um laudo de ${nomes}?`,
    texto: outra.note,
    nota: "Guardado aqui, o laudo entra no laudo da consulta, nos gráficos e nas comparações deste paciente. Se o laudo é de outra pessoa, cancele e troque o nome no topo.",
    confirmar: `Guardar para ${paraQuem}`,
  };
}

// The question before storing a report that replaces stored values of its
// collection: each one named, before and after.
export function perguntaDaSubstituicao(substitui: readonly string[], dia: string) {
  return {
    titulo: "Substituir valores já guardados desta coleta?",
    texto: `A coleta de ${formatarDia(dia)} já está no histórico, e este laudo troca: ${substitui.join("; ")}.`,
    nota: "Os valores novos tomam o lugar dos guardados; os outros exames da coleta ficam como estão. Se este laudo não é uma retificação do anterior, cancele e confira a data da coleta.",
    confirmar: "Substituir e guardar",
  };
}

export interface SerieDoExame extends Serie {
  key: string;
}

// A reading's result as it shows: the text as written, or the number with
// the decimals and the mark the laboratory gave.
export function textoDoResultadoLido(r: ResultadoLido): string {
  if (typeof r.text === "string") return r.unit ? `${r.text} ${r.unit}` : r.text;
  return r.value === null ? "—" : resultadoComUnidade(r.value, r.unit, r.qualifier);
}

// The reading's results that have a reference, by their place in the
// reading, and what is sent to rate them: a number by its value, a result
// in words ("Não reagente") by its text.
export function itensDaLeitura(resultados: readonly ResultadoLido[]): { posicoes: number[]; itens: ItemParaConferir[] } {
  const posicoes: number[] = [];
  const itens: ItemParaConferir[] = [];
  resultados.forEach((r, i) => {
    if (!r.reference) return;
    const item =
      typeof r.text === "string"
        ? itemDoTextoParaConferir({ texto: r.text, unit: r.unit, key: chaveDoTexto(r.label) }, r.reference)
        : r.value === null
          ? null
          : // Outside the catalogue the label names the analyte: what tells, say,
            // an immunity antibody (healthy when reactive) from an antigen.
            itemParaConferir(
              { value: r.value, unit: r.unit, qualifier: r.qualifier, key: `sangue_${r.key ? r.key : r.label}` },
              r.reference,
            );
    if (item === null) return;
    posicoes.push(i);
    itens.push(item);
  });
  return { posicoes, itens };
}

// One stored collection: its time and the column's heading.
export interface ColetaDoAcompanhamento {
  measuredAt: string;
  titulo: string;
}

// A number (with its bound's mark) or a text; both null where the
// collection did not bring the result.
export interface CelulaDoAcompanhamento {
  value: number | null;
  qualifier: string | null;
  texto: string | null;
  reference: string;
}

export interface LinhaDoAcompanhamento {
  key: string;
  label: string;
  unit: string;
  // A row of results in text, by their label, keyed as the program rates
  // them ("sangue_Anti-HBs"): rated by their words, never charted.
  emTexto: boolean;
  celulas: CelulaDoAcompanhamento[];
}

export interface TabelaDeAcompanhamento {
  coletas: ColetaDoAcompanhamento[];
  linhas: LinhaDoAcompanhamento[];
}

const CELULA_VAZIA: CelulaDoAcompanhamento = { value: null, qualifier: null, texto: null, reference: "" };

// The headings of the collections: the day, and where the day has more than
// one collection its time (to the second where two share the minute).
function titulosDasColetas(horarios: readonly string[]): string[] {
  const doDia = (i: number) => horarios.filter((h) => h.slice(0, 10) === horarios[i].slice(0, 10));
  return horarios.map((h, i) => {
    const dia = formatarDia(h.slice(0, 10));
    const mesmoDia = doDia(i);
    if (mesmoDia.length < 2) return dia;
    const minuto = h.slice(11, 16);
    const repetido = mesmoDia.filter((x) => x.slice(11, 16) === minuto).length > 1;
    return `${dia} ${repetido ? h.slice(11, 19) : minuto}`;
  });
}

// One column per stored collection, oldest first: two collections of a day
// (07:00 and 10:00) are two columns, headed with their times. One row per
// analyte and unit in order of first appearance, each collection's numbers
// before its texts: a result in another unit (a ferritin in pmol/L beside
// ng/mL) is never set beside the others, it has a row of its own; so has
// each result in text, by its label. Each cell holds that collection's
// result with its own reference: every stored result is in the table. A
// row is labelled with what all its results are (rotuloComum).
export function tabelaDeAcompanhamento(registros: readonly Registro[]): TabelaDeAcompanhamento {
  const sangue = registros
    .filter((r) => r.kind === "blood")
    .sort((a, b) => (a.measuredAt < b.measuredAt ? -1 : a.measuredAt > b.measuredAt ? 1 : 0));
  const titulos = titulosDasColetas(sangue.map((r) => r.measuredAt));
  const coletas = sangue.map((r, i) => ({ measuredAt: r.measuredAt, titulo: titulos[i] }));

  const linhas: LinhaDoAcompanhamento[] = [];
  // Each row's results' labels, and the dosage it holds of its collections.
  const rotulos = new Map<LinhaDoAcompanhamento, { deles: string[]; ordem: number }>();
  const porChave = new Map<string, LinhaDoAcompanhamento>();
  const linhaDe = (id: string, rotulo: string, ordem: number, nova: () => Omit<LinhaDoAcompanhamento, "celulas" | "label">) => {
    let l = porChave.get(id);
    if (!l) {
      l = { ...nova(), label: "", celulas: sangue.map(() => CELULA_VAZIA) };
      porChave.set(id, l);
      linhas.push(l);
      rotulos.set(l, { deles: [], ordem });
    }
    rotulos.get(l)?.deles.push(rotulo);
    return l;
  };
  sangue.forEach((r, j) => {
    const referencias = referenciasDosResultados(r);
    // A collection that holds an analyte twice (two dosages with no time to
    // tell them apart) shows the second on a row of its own, "(2ª dosagem)".
    const vezes = new Map<string, number>();
    const naOrdem = (id: string) => {
      const k = vezes.get(id) ?? 0;
      vezes.set(id, k + 1);
      return { id: k === 0 ? id : `${id}|${k + 1}`, ordem: k };
    };
    r.metrics.forEach((m, i) => {
      const unit = m.unit ?? "";
      const { id, ordem } = naOrdem(`n|${m.key}|${unit}`);
      const l = linhaDe(id, m.label, ordem, () => ({ key: m.key, unit, emTexto: false }));
      const d = referencias[i];
      l.celulas[j] = { ...CELULA_VAZIA, value: m.value, qualifier: m.qualifier ?? null, reference: d === null ? "" : r.details[d].value };
    });
    for (const t of resultadosEmTexto(r)) {
      const { id, ordem } = naOrdem(`t|${t.label}`);
      const l = linhaDe(id, t.label, ordem, () => ({ key: chaveDoTexto(t.label), unit: "", emTexto: true }));
      l.celulas[j] = { ...CELULA_VAZIA, texto: t.texto, reference: t.referencia ?? "" };
    }
  });
  // A row says what all its results are: a fasting glucose of 07:00 beside
  // the 10:00 one is "Glicose", never "Glicose jejum".
  for (const l of linhas) {
    const { deles, ordem } = rotulos.get(l) ?? { deles: [], ordem: 0 };
    const rotulo = rotuloComum(deles);
    l.label = ordem === 0 ? rotulo : `${rotulo} (${ordem + 1}ª dosagem)`;
  }
  return { coletas, linhas };
}

// The label of results of one row: theirs when they share it, else the
// words all their labels begin with ("Glicose jejum" and "Glicose" are
// "Glicose"), else the first ("Hb" and "Hemoglobina" name one analyte),
// as the program labels its rows.
export function rotuloComum(rotulos: readonly string[]): string {
  if (rotulos.length === 0) return "";
  if (rotulos.every((r) => r === rotulos[0])) return rotulos[0];
  const palavras = (t: string) => t.split(/\s+/u).filter((p) => p !== "");
  let comuns = palavras(rotulos[0]);
  for (const r of rotulos) {
    const p = palavras(r);
    let n = 0;
    while (n < comuns.length && n < p.length && comuns[n] === p[n]) n++;
    comuns = comuns.slice(0, n);
  }
  // A dash or bracket left at the end says nothing ("Glicose -").
  while (comuns.length > 0 && !/[\p{L}\p{N}]/u.test(comuns[comuns.length - 1])) comuns.pop();
  return comuns.length === 0 ? rotulos[0] : comuns.join(" ");
}

// What a cell shows: the text as written, or the number with its mark.
export function textoDaCelula(c: CelulaDoAcompanhamento, unidade: string): string {
  if (c.texto !== null) return c.texto;
  return c.value === null ? "—" : formatarResultado(c.value, unidade, c.qualifier);
}

export function dicaDaCelula(c: CelulaDoAcompanhamento): string | undefined {
  return c.reference ? `Referência: ${c.reference}` : undefined;
}

// The results that can be rated (a number or a text beside its reference),
// as [row, column] pairs, and what is sent for them.
export function celulasParaConferir(tabela: TabelaDeAcompanhamento): {
  posicoes: [number, number][];
  itens: ItemParaConferir[];
} {
  const posicoes: [number, number][] = [];
  const itens: ItemParaConferir[] = [];
  tabela.linhas.forEach((l, i) =>
    l.celulas.forEach((c, j) => {
      if (c.reference === "") return;
      const item =
        l.emTexto && c.texto !== null
          ? itemDoTextoParaConferir({ texto: c.texto, key: l.key }, c.reference)
          : !l.emTexto && c.value !== null
            ? itemParaConferir({ value: c.value, unit: l.unit, qualifier: c.qualifier, key: l.key }, c.reference)
            : null;
      if (item === null) return;
      posicoes.push([i, j]);
      itens.push(item);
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
  const linha = tabela.linhas.find((l) => !l.emTexto && l.key === chaveDaMetrica(serie.key) && l.unit === serie.unit);
  if (!linha) return "";
  for (let j = linha.celulas.length - 1; j >= 0; j--) if (linha.celulas[j].reference) return linha.celulas[j].reference;
  return "";
}

// What `faixa_de_referencia` draws the chart's band from: the reference in
// the series' unit, for her sex, the series' newest value settling a point
// that could be a decimal one or a thousands mark.
export function pedidoDaFaixa(
  referencia: string,
  serie: { key: string; unit: string; points: readonly { value: number }[] },
  sexo: Sexo | null,
): { texto: string; sexo: Sexo | null; unidade: string; chave: string; valor?: number } {
  const ultimo = serie.points[serie.points.length - 1];
  // The series' key tells the analyte: a reference printed with no unit is
  // drawn only where its limits can be the analyte's in the series' unit.
  return { texto: referencia, sexo, unidade: serie.unit, chave: serie.key, ...(ultimo ? { valor: ultimo.value } : {}) };
}

// What the chart's band of the last report's reference is: drawn, not
// drawn because the laboratory gives it per sex and her sex is not known,
// not drawn because no band can be read from it, or still being read.
export type FaixaDoGrafico = "desenhada" | "sexo" | "ilegivel" | "lendo";

// The chart's footnote: the last report's reference and whether its band
// is drawn, or why not.
export function rodapeDoGrafico(referencia: string, faixa: FaixaDoGrafico): string {
  if (referencia === "") return "O laudo não trouxe faixa de referência para este exame.";
  const daReferencia = `Faixa de referência do último laudo (${referencia})`;
  switch (faixa) {
    case "desenhada":
      return `${daReferencia} desenhada ao fundo.`;
    case "sexo":
      return `${daReferencia} não desenhada: o laboratório a dá por sexo, e o sexo do paciente não foi escolhido.`;
    case "ilegivel":
      return `${daReferencia} não desenhada: o app não lê nela uma faixa para o gráfico.`;
    case "lendo":
      return `${daReferencia}.`;
  }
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

// Said under a table of results while the patient's sex is not known.

export const MARCA_DA_LEITURA: Readonly<Record<string, string>> = {
  below: " ↓ abaixo",
  above: " ↑ acima",
  critical_below: " ↓↓ abaixo do valor crítico",
  critical_above: " ↑↑ acima do valor crítico",
};
export const MARCA_DA_TABELA: Readonly<Record<string, string>> = {
  below: " ↓",
  above: " ↑",
  critical_below: " ↓↓ crítico",
  critical_above: " ↑↑ crítico",
};

export const EXTENSOES_DO_LAUDO_DE_SANGUE = ["pdf", "jpg", "jpeg", "png", "heic", "heif", "webp", "tif", "tiff"];
