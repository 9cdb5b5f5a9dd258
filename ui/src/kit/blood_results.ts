// A blood record's results as the program stores them: the numbers are its
// metrics (a bound with its mark, "qualifier"), the results in text are its
// details "<label> (resultado)", and each result's printed reference is a
// detail "<label> (referência)". The page reads them as the program's own
// reports do, and asks the program to rate them, the results in words too.
import type { Sexo } from "../bridge/types";
import { useComando } from "./command_hooks";

export interface MetricaDeSangue {
  key: string;
  label: string;
  value: number;
  unit: string;
  // "<", ">", "≤" or "≥" of a result printed as a bound ("< 0,5"); absent otherwise.
  qualifier?: string | null;
}

export interface DetalheDeSangue {
  label: string;
  value: string;
}

export interface RegistroDeSangue {
  metrics: readonly MetricaDeSangue[];
  details: readonly DetalheDeSangue[];
}

export const SUFIXO_DA_REFERENCIA = " (referência)";

// The reference detail of a blood result: "Ferritina (referência)".
export const rotuloDaReferencia = (rotulo: string) => `${rotulo}${SUFIXO_DA_REFERENCIA}`;

export const ehReferencia = (d: DetalheDeSangue) => d.label.endsWith(SUFIXO_DA_REFERENCIA);

export const SUFIXO_DO_RESULTADO_EM_TEXTO = " (resultado)";

// The detail that holds a result in text: "Nitrito (resultado)".
export const rotuloDoResultadoEmTexto = (rotulo: string) => `${rotulo}${SUFIXO_DO_RESULTADO_EM_TEXTO}`;

// The result's own label of such a detail, or null for any other detail.
function rotuloDoTexto(d: DetalheDeSangue): string | null {
  const n = d.label.length - SUFIXO_DO_RESULTADO_EM_TEXTO.length;
  return n > 0 && d.label.endsWith(SUFIXO_DO_RESULTADO_EM_TEXTO) ? d.label.slice(0, n) : null;
}

// Which detail of a blood record is each result's own reference: the k-th
// result of a label owns the k-th detail of that label and " (referência)"
// (references are stored in result order). When results share a label and
// fewer references of it than results are stored, whose is which cannot be
// told, and none of them is tied. One entry per metric: the detail's index,
// or null.
export function referenciasDosResultados(registro: RegistroDeSangue): (number | null)[] {
  const r: (number | null)[] = registro.metrics.map(() => null);
  const porRotulo = new Map<string, number[]>();
  registro.metrics.forEach((m, i) => porRotulo.set(m.label, [...(porRotulo.get(m.label) ?? []), i]));
  for (const [rotulo, indices] of porRotulo) {
    const suas = registro.details.flatMap((d, i) => (d.label === rotuloDaReferencia(rotulo) ? [i] : []));
    if (indices.length > 1 && suas.length < indices.length) continue;
    indices.forEach((m, k) => {
      if (k < suas.length) r[m] = suas[k];
    });
  }
  return r;
}

// A result the laboratory printed as no number ("Negativo", "+/4+", "5 a 10
// por campo"), kept as written.
export interface ResultadoEmTexto {
  label: string;
  texto: string;
  referencia: string | null;
  // The details that hold it and its reference.
  detalhe: number;
  detalheDaReferencia: number | null;
}

// The results in text of a blood record (its details "… (resultado)"), in
// order, each with its own reference when it has one: the k-th text result
// of a label owns the k-th reference of that label left over once the
// metrics of the label took theirs.
export function resultadosEmTexto(registro: RegistroDeSangue): ResultadoEmTexto[] {
  const dasMetricas = new Set(referenciasDosResultados(registro));
  const sobras = new Map<string, number[]>();
  registro.details.forEach((d, i) => {
    if (ehReferencia(d) && !dasMetricas.has(i)) sobras.set(d.label, [...(sobras.get(d.label) ?? []), i]);
  });
  const usadas = new Map<string, number>();
  const r: ResultadoEmTexto[] = [];
  registro.details.forEach((d, i) => {
    const rotulo = rotuloDoTexto(d);
    if (rotulo === null) return;
    const suas = sobras.get(rotuloDaReferencia(rotulo)) ?? [];
    const k = usadas.get(rotulo) ?? 0;
    usadas.set(rotulo, k + 1);
    const ref = k < suas.length ? suas[k] : null;
    r.push({
      label: rotulo,
      texto: d.value,
      referencia: ref === null ? null : registro.details[ref].value,
      detalhe: i,
      detalheDaReferencia: ref,
    });
  });
  return r;
}

// What `conferir_referencias` rates a result by: the value (or, for a
// result printed in words, its text), the reference as printed, the value's
// unit, its bound's mark and its metric key, so that a reference in another
// unit or per sex is read for this result.
export type ItemParaConferir = [number | string, string, string, string | null, string | null];

export function itemParaConferir(
  m: { value: number; unit: string; qualifier?: string | null; key?: string | null },
  referencia: string,
): ItemParaConferir {
  return [m.value, referencia, m.unit, m.qualifier ?? null, m.key ?? null];
}

// A text the program reads as a number ("12", "1.500", "-0,5"): sent as a
// text, it would be the page's fault and the whole rating refused.
const COMO_NUMERO = /^\s*-?(?:[\d.,]+|inf(?:inity)?|nan)\s*$/iu;

// The key the program rates a result printed in words by, in its report
// and summary as on the page: its label's ("sangue_Anti-HBs"), which tells
// an immunity antibody from an antigen.
export const chaveDoTexto = (rotulo: string) => `sangue_${rotulo}`;

// What `conferir_referencias` rates a result printed in words by ("Não
// reagente" beside "Reagente"): the text first. Null for a blank text or
// one that is a number, which nothing rates.
export function itemDoTextoParaConferir(
  t: { texto: string; unit?: string | null; key: string },
  referencia: string,
): ItemParaConferir | null {
  if (t.texto.trim() === "" || COMO_NUMERO.test(t.texto)) return null;
  return [t.texto, referencia, t.unit ?? "", null, t.key];
}

// The arguments of `conferir_referencias`: the accepted patient's sex, or
// null while it is unknown (a reference printed per sex then rates nothing,
// and answers "sexo": it waits for her sex).
export const pedidoDeConferencia = (itens: readonly ItemParaConferir[], sexo: Sexo | null) => ({
  itens,
  sexo,
  marcarSexo: true,
});

// Past a critical (panic) limit the laboratory prints, "critical_below" or
// "critical_above": the strongest "outside" there is. "sexo": rated only
// once her sex is known, and it is not.
export type Classificacao = "below" | "within" | "above" | "critical_below" | "critical_above" | "sexo" | null;

// Said wherever results are rated while her sex is not known and some of
// them wait for it.
export const SEM_SEXO_SEM_MARCA =
  "Sexo do paciente não escolhido: referência que o laboratório dá por sexo só ganha marca quando o valor fica do mesmo lado nas faixas dos dois sexos. Escolha Feminino ou Masculino no topo.";

// Whether some of the ratings wait for her sex.
export const esperamOSexo = (notas: readonly Classificacao[] | null) => notas?.includes("sexo") ?? false;

// What the consultation report says of them, on screen and on paper, as
// the program's PDF and summary say it; null when none waits.
export function avisoSemOSexo(notas: readonly Classificacao[] | null): string | null {
  const n = notas?.filter((x) => x === "sexo").length ?? 0;
  if (n === 0) return null;
  return n === 1
    ? "Sexo do paciente não informado: 1 resultado com referência por sexo não foi comparado à faixa."
    : `Sexo do paciente não informado: ${n} resultados com referência por sexo não foram comparados à faixa.`;
}

// The ratings of `itens` for her sex: one per item, or null while the answer
// for exactly these items and this sex is on its way (`conferindo`) or the
// rating failed. No rating read for another sex or other values ever shows.
export function useConferencia(
  itens: readonly ItemParaConferir[],
  sexo: Sexo | null,
): { notas: Classificacao[] | null; conferindo: boolean } {
  const r = useComando<Classificacao[]>("conferir_referencias", pedidoDeConferencia(itens, sexo), {
    pular: itens.length === 0,
  });
  if (itens.length === 0) return { notas: [], conferindo: false };
  const certas = r.emDia && r.erro === null && r.dados?.length === itens.length;
  return { notas: certas ? r.dados : null, conferindo: !r.emDia };
}
