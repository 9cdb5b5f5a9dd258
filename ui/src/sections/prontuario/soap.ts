// The pure rules of the chart-note section: the SOAP fields, how a text is
// added to a field, how entries are dated, signed and chosen for printing.
import { formatarDia } from "../../kit/dates";
import type { CampoDoSoap, Entry, TextosDoSoap } from "./types";
import { contar } from "../../kit/numbers";

export const CAMPOS_DO_SOAP: readonly { campo: CampoDoSoap; rotulo: string; dica: string }[] = [
  {
    campo: "subjective",
    rotulo: "Subjetivo",
    dica: "O que a paciente conta: queixa, tempo, o que mudou desde a última vez.",
  },
  { campo: "objective", rotulo: "Objetivo", dica: "Exame físico e o que os aparelhos mediram hoje." },
  { campo: "assessment", rotulo: "Avaliação", dica: "Impressão diagnóstica e o raciocínio que leva a ela." },
  { campo: "plan", rotulo: "Conduta", dica: "O que foi combinado: tratamento, exames, retorno." },
];

export const SOAP_VAZIO: TextosDoSoap = { subjective: "", objective: "", assessment: "", plan: "" };

export const emBranco = (texto: string) => texto.trim() === "";

// A text added to a field: alone when the field is blank, else under the
// field's trimmed text. A blank addition leaves the field as it is.
export function acrescentarAoCampo(campo: string, acrescimo: string): string {
  const novo = acrescimo.trim();
  if (novo === "") return campo;
  return emBranco(campo) ? novo : `${campo.trim()}\n${novo}`;
}

// The transcript's draft merged into the form, field by field.
export function mesclarRascunho(form: TextosDoSoap, rascunho: TextosDoSoap): TextosDoSoap {
  const novo = { ...form };
  for (const { campo } of CAMPOS_DO_SOAP) novo[campo] = acrescentarAoCampo(form[campo], rascunho[campo] ?? "");
  return novo;
}

export const formularioVazio = (form: TextosDoSoap) => CAMPOS_DO_SOAP.every(({ campo }) => emBranco(form[campo]));

// The visit day, and the writing time when written that day, else the day it
// was written.
export function quandoDaEvolucao(entrada: Pick<Entry, "visitDate" | "writtenAt">): string {
  const dia = formatarDia(entrada.visitDate);
  const diaDaEscrita = entrada.writtenAt.slice(0, 10);
  if (diaDaEscrita === entrada.visitDate) return `${dia} ${entrada.writtenAt.slice(11, 16)}`;
  return `${dia} (escrita em ${formatarDia(diaDaEscrita)})`;
}

export function quemAssina(entrada: Pick<Entry, "author" | "authorRegistry">): string {
  return entrada.authorRegistry !== "" ? `${entrada.author} · ${entrada.authorRegistry}` : entrada.author;
}

export function partesDoSoap(entrada: TextosDoSoap): { rotulo: string; texto: string }[] {
  return CAMPOS_DO_SOAP.map(({ campo, rotulo }) => ({ rotulo, texto: (entrada[campo] ?? "").trim() })).filter(
    (p) => p.texto !== "",
  );
}

// What an entry prints: its parts under their labels, except an addendum
// written in its one box (its text alone, kept in `subjective`), which
// prints as written, with no label.
export function partesParaImprimir(entrada: Entry): { rotulo: string | null; texto: string }[] {
  const partes = partesDoSoap(entrada);
  if (entrada.kind === "addendum" && partes.length === 1 && partes[0].rotulo === CAMPOS_DO_SOAP[0].rotulo)
    return [{ rotulo: null, texto: partes[0].texto }];
  return partes;
}

// The evolutions in chart order, and those within the print range (an empty
// day leaves that side open).
export function escolherEvolucoes(
  entradas: readonly Entry[],
  de: string,
  ate: string,
): { todas: Entry[]; noPeriodo: Entry[] } {
  const todas = entradas.filter((e) => e.kind === "evolution");
  const noPeriodo = todas.filter((e) => (de === "" || e.visitDate >= de) && (ate === "" || e.visitDate <= ate));
  return { todas, noPeriodo };
}

// The addenda of one evolution, oldest writing first, whatever the chart order.
export function adendosDe(entradas: readonly Entry[], id: string): Entry[] {
  return entradas
    .filter((e) => e.kind === "addendum" && e.amends === id)
    .sort((a, b) => (a.writtenAt < b.writtenAt ? -1 : a.writtenAt > b.writtenAt ? 1 : 0));
}

// "N atendimento(s)", followed by " de M" when the range leaves some out.
export function contagemDeAtendimentos(mostradas: number, todas: number): string {
  const texto = contar(mostradas, "atendimento", "atendimentos");
  return mostradas !== todas ? `${texto} de ${todas}` : texto;
}
