// The sections in bar order: the order fixes the number shortcuts and the
// Ctrl+↓/↑ cycle.
export type IdDaSecao =
  | "tanita"
  | "historico"
  | "ficha"
  | "laudo"
  | "prontuario"
  | "evorix"
  | "imc"
  | "fita"
  | "volume"
  | "dexa"
  | "ultrassom"
  | "sangue"
  | "fotos"
  | "ferro"
  | "transcricao"
  | "retornos"
  | "config";

export interface Secao {
  id: IdDaSecao;
  rotulo: string;
}

export const SECOES: readonly Secao[] = [
  { id: "tanita", rotulo: "Bioimpedância" },
  { id: "historico", rotulo: "Histórico" },
  { id: "ficha", rotulo: "Ficha clínica" },
  { id: "laudo", rotulo: "Laudo da consulta" },
  { id: "prontuario", rotulo: "Prontuário" },
  { id: "evorix", rotulo: "Evorix" },
  { id: "imc", rotulo: "IMC" },
  { id: "fita", rotulo: "Fita métrica" },
  { id: "volume", rotulo: "Volume de perna" },
  { id: "dexa", rotulo: "DEXA" },
  { id: "ultrassom", rotulo: "Ultrassom" },
  { id: "sangue", rotulo: "Exames de sangue" },
  { id: "fotos", rotulo: "Fotos" },
  { id: "ferro", rotulo: "Reposição de ferro" },
  { id: "transcricao", rotulo: "Transcrição" },
  { id: "retornos", rotulo: "Retornos" },
  { id: "config", rotulo: "Configurações" },
];

export function rotuloDaSecao(id: IdDaSecao): string {
  return SECOES.find((s) => s.id === id)?.rotulo ?? "";
}

// The section `passo` places away in the bar, wrapping at both ends.
export function secaoVizinha(id: IdDaSecao, passo: 1 | -1): IdDaSecao {
  const i = SECOES.findIndex((s) => s.id === id);
  return SECOES[(i + passo + SECOES.length) % SECOES.length].id;
}

// The author's page of recommended equipment and books.
export const PAGINA_DE_RECOMENDADOS = "https://quorlane.tools/recomendados";
