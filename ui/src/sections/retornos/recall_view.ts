// The texts of the recall sheet.
import { formatarDia } from "../../kit/dates";
import { contar } from "../../kit/numbers";

export const diaOuTraco = (dia: string | null | undefined) => (dia ? formatarDia(dia) : "—");

// "3 atrasados · 2 vencendo"; a missing count is 0.
export function contagemDeRetornos(atrasados: number | null | undefined, vencendo: number | null | undefined): string {
  return `${contar(atrasados ?? 0, "atrasado", "atrasados")} · ${vencendo ?? 0} vencendo`;
}
