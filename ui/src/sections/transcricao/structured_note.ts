// How the fields of the live structured note are shown: their text, their
// groups and their tooltip.
import type { CampoDoEstruturado } from "../../bridge/types";

export function valorDoCampo(campo: Pick<CampoDoEstruturado, "kind" | "value" | "items">): string {
  if (campo.kind === "list") return campo.items.join("; ");
  if (campo.kind === "yesNo") {
    const v = campo.value.trim().toLowerCase();
    if (v === "sim") return "Sim";
    if (v === "não" || v === "nao") return "Não";
  }
  return campo.value;
}

export interface GrupoDeCampos {
  secao: string;
  campos: { campo: CampoDoEstruturado; indice: number }[];
}

// Runs of fields with the same section, in template order: a section that
// comes back after another starts a new group.
export function agruparCampos(campos: readonly CampoDoEstruturado[]): GrupoDeCampos[] {
  const grupos: GrupoDeCampos[] = [];
  campos.forEach((campo, indice) => {
    const ultimo = grupos[grupos.length - 1];
    if (ultimo && ultimo.secao === campo.section) ultimo.campos.push({ campo, indice });
    else grupos.push({ secao: campo.section, campos: [{ campo, indice }] });
  });
  return grupos;
}

export const contarPreenchidos = (campos: readonly CampoDoEstruturado[]) =>
  campos.filter((c) => valorDoCampo(c).trim() !== "").length;

export function dicaDoCampo(campo: Pick<CampoDoEstruturado, "evidence" | "hint">): string {
  if (campo.evidence.length > 0) return ["Dito na consulta:", ...campo.evidence.map((e) => `“${e}”`)].join("\n");
  return campo.hint !== "" ? campo.hint : "Clique para escrever";
}
