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
