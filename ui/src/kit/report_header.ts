import type { ReportHeader } from "../bridge/types";

export function cabecalhoVazio(c: ReportHeader): boolean {
  const textos = [c.clinician, c.credential, c.clinic, c.address, c.contact];
  return textos.every((t) => (t ?? "").trim() === "") && !c.logoPath;
}
