// The answers the consultation report reads.
import type { Serie } from "../../widgets/GraficoDaSerie";

export interface MetricaDoRegistro {
  key: string;
  label: string;
  value: number;
  unit: string;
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
}

// One element of `consultas`.
export interface Consulta {
  date: string;
  records: RegistroDaConsulta[];
  metrics: MetricaDaConsulta[];
  plan: string | null;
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

export interface LinhaDaComparacao {
  key: string;
  label: string;
  unit: string;
  from: number | null;
  to: number | null;
  change: number | null;
  changePercent: number | null;
}

// `comparar_consultas`: the reference day against the shown one.
export interface Comparacao {
  from: string;
  to: string;
  days: number;
  rows: LinhaDaComparacao[];
}

// `sangue_do_laudo`: the blood record the report shows.
export interface SangueDoLaudo {
  measuredAt: string;
  metrics: MetricaDoRegistro[];
  details: DetalheDoRegistro[];
}
