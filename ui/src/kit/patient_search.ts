// Finding a patient by a typed name: accents, case and extra blanks ignored.
import type { PacienteDaLista, RetornoDoPaciente } from "../bridge/types";

export const MAXIMO_DE_SUGESTOES = 8;

export function chaveDeBusca(texto: string): string {
  return texto
    .normalize("NFD")
    .replace(/\p{M}/gu, "")
    .toLowerCase()
    .split(/\s+/)
    .filter(Boolean)
    .join(" ");
}

// The patient a typed name stands for, as the program finds the folder:
// accents dropped, the characters a folder name cannot hold and control
// characters read as blanks, blanks collapsed and trimmed, letter case
// ignored. Two names with the same key are the same patient; an empty key
// is no patient.
export function chaveDoPaciente(nome: string): string {
  return chaveDeBusca(nome.replace(/[\u0000-\u001f\u007f-\u009f/\\:*?"<>|]/g, " "));
}

const urgente = (p: PacienteDaLista) => p.followUp.status === "overdue" || p.followUp.status === "dueSoon";

// Overdue and due-soon patients first, soonest due first; the rest after
// them in list order.
export function porUrgencia(pacientes: readonly PacienteDaLista[]): PacienteDaLista[] {
  const primeiro = pacientes.filter(urgente);
  primeiro.sort((a, b) => (a.followUp.daysToDue ?? 0) - (b.followUp.daysToDue ?? 0));
  return [...primeiro, ...pacientes.filter((p) => !urgente(p))];
}

export function sugerirPacientes(pacientes: readonly PacienteDaLista[], digitado: string): PacienteDaLista[] {
  const chave = chaveDeBusca(digitado);
  if (chave === "") return porUrgencia(pacientes).slice(0, MAXIMO_DE_SUGESTOES);
  const comeca: PacienteDaLista[] = [];
  const contem: PacienteDaLista[] = [];
  for (const p of pacientes) {
    const dele = chaveDeBusca(p.name);
    if (dele.startsWith(chave)) comeca.push(p);
    else if (dele.includes(chave)) contem.push(p);
  }
  return [...comeca, ...contem].slice(0, MAXIMO_DE_SUGESTOES);
}

export function textoDoRetorno(r: RetornoDoPaciente): string | null {
  const d = r.daysToDue ?? 0;
  const plural = (n: number) => (n === 1 ? " dia" : " dias");
  if (r.status === "overdue") {
    const n = Math.abs(d);
    return n >= 60 ? `retorno atrasado ${Math.round(n / 30)} meses` : `retorno atrasado ${n}${plural(n)}`;
  }
  if (r.status === "dueSoon") return d === 0 ? "retorno hoje" : `retorno em ${d}${plural(d)}`;
  return null;
}

// The spelling already in the records for the typed name, when it differs.
export function grafiaExistente(pacientes: readonly PacienteDaLista[], digitado: string): string | null {
  const chave = chaveDeBusca(digitado);
  if (chave === "" || pacientes.some((p) => p.name === digitado)) return null;
  return pacientes.find((p) => chaveDeBusca(p.name) === chave)?.name ?? null;
}
