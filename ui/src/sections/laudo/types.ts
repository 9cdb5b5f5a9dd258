// The answers the consultation report reads.
import type { Serie } from "../../widgets/GraficoDaSerie";

export interface MetricaDoRegistro {
  key: string;
  label: string;
  value: number;
  unit: string;
  // The mark of a blood result printed as a bound ("<", ">", "≤", "≥").
  qualifier?: string | null;
}

export interface DetalheDoRegistro {
  label: string;
  value: string;
}

export interface RegistroDaConsulta {
  id: string;
  kind: string;
  measuredAt: string;
  source: string | null;
  note: string | null;
  metrics: MetricaDoRegistro[];
  details: DetalheDoRegistro[];
}

// One value of the day beside the latest earlier one.
export interface MetricaDaConsulta {
  key: string;
  label: string;
  unit: string;
  value: number;
  previous: number | null;
  previousAt: string | null;
  previousDays: number | null;
  change: number | null;
  // The marks of a blood result and of its previous value printed as bounds,
  // found by the page in the records they came from.
  qualifier?: string | null;
  previousQualifier?: string | null;
}

// One element of `consultas`.
export interface Consulta {
  date: string;
  records: RegistroDaConsulta[];
  metrics: MetricaDaConsulta[];
  plan: string | null;
  // The return interval, in months, that the plan names ("Retorno em 3 meses").
  planReturnMonths?: number | null;
  // The return the plan names, read as it is written; null when it names none.
  planReturn?: RetornoDaConduta | null;
}

// A plan's return as the program reads it: a count or a span of months,
// weeks or days, a day ("date"), no return ("none"), a discharge
// ("discharge"), a return only if needed ("ifNeeded"), or one it cannot
// read ("unread", with the plan's words in `text`).
export interface RetornoDaConduta {
  kind: "count" | "range" | "none" | "ifNeeded" | "unread" | "date" | "discharge";
  unit: "months" | "weeks" | "days" | null;
  from: number | null;
  to: number | null;
  // "3 meses", "8 semanas", "1 mês e meio", "3 a 4 meses", "15/03/2027",
  // "sem necessidade de retorno", "alta do acompanhamento", "retorno se
  // necessário", or the plan's own words.
  text: string;
  // A day's "YYYY-MM-DD".
  date?: string;
  // A count of months and a half ("1 mês e meio").
  half?: boolean;
}

export interface SerieDaEvolucao extends Serie {
  key: string;
}

export interface ItemDaConferencia {
  key: string;
  label: string;
  hint: string;
  severity: "missing" | "advice";
}

export type { Comparacao, LinhaDaComparacao } from "../../bridge/types";

// `sangue_do_laudo`: the blood record the report shows.
export interface SangueDoLaudo {
  measuredAt: string;
  metrics: MetricaDoRegistro[];
  details: DetalheDoRegistro[];
}
