// The questionnaire's and the symptoms panel's readings of the stored
// history: the earlier application, the change of the total, the last
// stored symptom scores.
import { formatarDia } from "../../kit/dates";
import type { FaixaDeSintoma, History, RegistroDoHistorico, Sintomas } from "./types";

export const TOTAL_DO_EVORIX = 150;

export const SINTOMAS_VAZIOS: Sintomas = { pain: null, heaviness: null, bruising: null, swelling: null };

export interface ItemDeSintoma {
  campo: keyof Sintomas;
  chave: string;
  rotulo: string;
}

export const ITENS_DE_SINTOMA: readonly ItemDeSintoma[] = [
  { campo: "pain", chave: "sintoma_dor", rotulo: "Dor nas pernas" },
  { campo: "heaviness", chave: "sintoma_peso", rotulo: "Peso nas pernas" },
  { campo: "bruising", chave: "sintoma_hematomas", rotulo: "Facilidade de hematomas" },
  { campo: "swelling", chave: "sintoma_inchaco", rotulo: "Inchaço no fim do dia" },
];

export const FAIXAS_DE_SINTOMA: Readonly<Record<FaixaDeSintoma, string>> = {
  none: "nenhum",
  mild: "leve",
  moderate: "moderado",
  severe: "intenso",
};

// The record of a kind with the greatest `measuredAt`; the times are local
// texts of one form, so text order is time order.
function maisRecente(historia: History | null, tipo: string): RegistroDoHistorico | null {
  let achado: RegistroDoHistorico | null = null;
  for (const r of historia?.records ?? [])
    if (r.kind === tipo && (achado === null || r.measuredAt > achado.measuredAt)) achado = r;
  return achado;
}

const valorDaMetrica = (r: RegistroDoHistorico, chave: string) =>
  r.metrics.find((m) => m.key === chave)?.value ?? null;

const diaDe = (momento: string) => formatarDia(momento.slice(0, 10));

export interface AplicacaoAnterior {
  total: number | null;
  measuredAt: string;
}

export function aplicacaoAnterior(historia: History | null): AplicacaoAnterior | null {
  const r = maisRecente(historia, "evorix");
  return r && { total: valorDaMetrica(r, "evorix_total"), measuredAt: r.measuredAt };
}

// The stored applications, newest first, as the earlier-applications table
// lists them.
export function aplicacoesGuardadas(historia: History | null) {
  return (historia?.records ?? [])
    .filter((r) => r.kind === "evorix")
    .sort((a, b) => (a.measuredAt < b.measuredAt ? 1 : a.measuredAt > b.measuredAt ? -1 : 0))
    .map((r) => ({
      id: r.id,
      data: diaDe(r.measuredAt),
      total: valorDaMetrica(r, "evorix_total"),
      respostas: r.details.map((d) => d.value).join(" · "),
    }));
}

export function mudancaDoEvorix(total: number, anterior: number, quando: string): string {
  const data = diaDe(quando);
  if (total === anterior) return `Igual ao de ${data}: ${total} de ${TOTAL_DO_EVORIX}.`;
  const sentido = total < anterior ? "Queda" : "Aumento";
  return `${sentido} de ${Math.abs(total - anterior)} pontos desde ${data} (era ${anterior}).`;
}

export interface SintomasGuardados {
  data: string;
  valores: ReadonlyMap<string, number>;
}

const DATA_CURTA = new Intl.DateTimeFormat("pt-BR", { day: "2-digit", month: "2-digit", year: "2-digit" });

export function ultimosSintomas(historia: History | null): SintomasGuardados | null {
  const r = maisRecente(historia, "symptoms");
  if (!r) return null;
  return {
    data: DATA_CURTA.format(new Date(`${r.measuredAt.slice(0, 10)}T12:00:00`)),
    valores: new Map(r.metrics.map((m) => [m.key, m.value])),
  };
}

// The pairs [stored, today] sent for the change texts, in panel order, and
// the symptom each one belongs to, to match the answer back by position.
export function paresParaComparar(
  sintomas: Sintomas,
  guardados: SintomasGuardados | null,
): { pares: [number, number][]; campos: (keyof Sintomas)[] } {
  const pares: [number, number][] = [];
  const campos: (keyof Sintomas)[] = [];
  for (const item of ITENS_DE_SINTOMA) {
    const antes = guardados?.valores.get(item.chave);
    const hoje = sintomas[item.campo];
    if (antes === undefined || hoje === null) continue;
    pares.push([antes, hoje]);
    campos.push(item.campo);
  }
  return { pares, campos };
}
