// The shapes of the program's replies that the page's kit reads.

// The sex the evaluations are read for.
export type Sexo = "female" | "male";

export interface ReportHeader {
  clinician: string;
  credential: string;
  clinic: string;
  address: string;
  contact: string;
  logoPath: string | null;
}

export interface Template {
  name: string;
  text: string;
}

export type Provedor = "openRouter" | "local";

export interface Prefs {
  patientsFolder: string | null;
  reportHeader: ReportHeader;
  followUpMonths: number | null;
  planTemplates: Template[];
  // `apiKeyProblem` comes in the program's replies only: why the stored key
  // is not used (one stored before the settings refused such keys), or null.
  ia: { provider: Provedor; apiKey: string; model: string; baseUrl: string; apiKeyProblem?: string | null };
  photoInReport: boolean;
  transcricao: {
    model: "auto" | "light" | "precise";
    chartPrompt: string;
    chartPromptReturn: string;
    chartModel: string;
    terms: string;
    corrections: string;
    liveEnabled: boolean;
    liveTemplate: string;
    liveTemplateReturn: string;
    liveProvider: Provedor | null;
    liveModel: string;
    liveBaseUrl: string;
    teleconsultation: boolean;
    silenceStopMinutes: number | null;
    maxMinutes: number | null;
    discardAudio: boolean;
  };
  acceptedTerms: { version: number; at: string } | null;
}

// One metric of the glossary (`glossario`).
export interface EntradaDoGlossario {
  key: string;
  title: string;
  what: string;
  reading: string;
  source: string;
}

// The plausible range of one input field (`faixas_das_medidas`).
export interface FaixaPlausivel {
  key: string;
  unit: string;
  min: number;
  max: number;
}

export type SituacaoDoRetorno = "noVisits" | "off" | "upToDate" | "dueSoon" | "overdue";

export interface RetornoDoPaciente {
  intervalMonths: number;
  lastVisit: string | null;
  dueOn: string | null;
  daysToDue: number | null;
  status: SituacaoDoRetorno;
  // The return her plan names, when it counts ("8 semanas", "15/03/2027").
  planReturn?: string;
}

// One row of `listar_pacientes`.
export interface PacienteDaLista {
  name: string;
  path: string;
  lastVisit: string | null;
  lastSaved: string | null;
  records: number;
  followUp: RetornoDoPaciente;
  contact: { phone: string | null; note: string | null } | null;
  // Why her history was not read (it then shows no records): null when it was.
  problem: string | null;
}

export interface ItemDoQueFalta {
  key: string;
  label: string;
  done: boolean;
  detail: string | null;
  routine: boolean;
}

// The day's checklist of `o_que_falta`.
export interface OQueFalta {
  items: ItemDoQueFalta[];
  missing: string[];
  started: boolean;
}

// The terms of use (`aviso_de_uso`).
export interface AvisoDeUso {
  full: string;
  short: string;
  footer: string;
  version: number;
  accepted: boolean;
  acceptedAt: string | null;
}

// The live structured note (`ver_estruturado`, the "estruturado" event).
export type TipoDoCampoEstruturado = "text" | "list" | "yesNo" | "number" | "summary";

export interface CampoDoEstruturado {
  label: string;
  kind: TipoDoCampoEstruturado;
  hint: string;
  section: string;
  value: string;
  items: string[];
  evidence: string[];
  locked: boolean;
}

export interface VistaDoEstruturado {
  name: string;
  fields: CampoDoEstruturado[];
  text: string;
  busy: boolean;
  error: string | null;
  pending: number;
}

// One measure of `comparar_consultas`: the two days' values and the change.
export interface LinhaDaComparacao {
  key: string;
  label: string;
  unit: string;
  from: number | null;
  to: number | null;
  change: number | null;
  changePercent: number | null;
  // The marks of a blood result printed as a bound ("< 0,5") at either end;
  // with one there is no change.
  fromQualifier?: string;
  toQualifier?: string;
}

// `comparar_consultas`: one consultation day against another.
export interface Comparacao {
  from: string;
  to: string;
  days: number;
  rows: LinhaDaComparacao[];
}
