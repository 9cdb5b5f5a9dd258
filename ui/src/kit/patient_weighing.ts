// The accepted patient's newest stored weighing: where the sections that
// need a weight and a height start, instead of numbers that are no one's.
import { useMemo } from "react";

import { usePacienteAceito } from "./accepted_patient";
import { useComando } from "./command_hooks";
import { formatarDia } from "./dates";

export interface PesagemDoPaciente {
  pesoKg: number;
  alturaCm: number;
  // The day it was weighed, AAAA-MM-DD.
  dia: string;
}

interface HistoricoComPesagens {
  records?: { measuredAt?: string; measurement?: { weightKg?: number; heightCm?: number } | null }[];
}

// The newest weighing of a history (records come newest first) with both
// a weight and a height.
export function pesagemMaisNovaDoHistorico(h: HistoricoComPesagens | null): PesagemDoPaciente | null {
  for (const r of h?.records ?? []) {
    const m = r.measurement;
    if (!m || !(Number(m.weightKg) > 0) || !(Number(m.heightCm) > 0)) continue;
    return { pesoKg: Number(m.weightKg), alturaCm: Number(m.heightCm), dia: String(r.measuredAt ?? "").slice(0, 10) };
  }
  return null;
}

// A number of the weighing as its field shows it: "90,1", "175".
export const numeroDaPesagem = (n: number): string =>
  (Number.isInteger(n) ? String(n) : n.toFixed(1)).replace(".", ",");

// What a field that starts from the weighing says beside it.
export const origemDaPesagem = (p: PesagemDoPaciente): string => `da pesagem de ${formatarDia(p.dia)}`;

// The newest weighing of the patient the shell accepted (the name typed
// when there is no shell), read again after every store; null while there is
// none, or the name is blank.
export function usePesagemDoPaciente(nome: string): PesagemDoPaciente | null {
  const aceito = usePacienteAceito();
  const quem = aceito ? aceito.aceito : nome;
  const { dados } = useComando<HistoricoComPesagens>("ler_historico", { nome: quem }, { pular: quem.trim() === "" });
  return useMemo(() => pesagemMaisNovaDoHistorico(dados), [dados]);
}
