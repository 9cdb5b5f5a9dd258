// Constants every section shares.
import type { Prefs } from "../bridge/types";

// What the page works with until `ler_preferencias` answers.
export const PREFERENCIAS_PADRAO: Prefs = {
  patientsFolder: null,
  reportHeader: { clinician: "", credential: "", clinic: "", address: "", contact: "", logoPath: null },
  followUpMonths: null,
  planTemplates: [],
  ia: { provider: "openRouter", apiKey: "", model: "", baseUrl: "" },
  photoInReport: false,
  transcricao: {
    model: "auto",
    chartPrompt: "",
    chartPromptReturn: "",
    chartModel: "",
    terms: "",
    corrections: "",
    liveEnabled: false,
    liveTemplate: "",
    liveTemplateReturn: "",
    liveProvider: null,
    liveModel: "",
    liveBaseUrl: "",
    teleconsultation: false,
    silenceStopMinutes: null,
    maxMinutes: null,
    discardAudio: false,
  },
  acceptedTerms: null,
};

export interface OpcaoDeRetorno {
  valor: number;
  rotulo: string;
}

// The follow-up intervals offered, in months (0: no reminder).
export const OPCOES_DE_RETORNO: readonly OpcaoDeRetorno[] = [
  { valor: 3, rotulo: "3 meses" },
  { valor: 6, rotulo: "6 meses" },
  { valor: 12, rotulo: "12 meses" },
  { valor: 0, rotulo: "sem lembrete" },
];

export const ROTULOS_DOS_TIPOS: Readonly<Record<string, string>> = {
  bioimpedance: "Bioimpedância",
  dexa: "DEXA",
  legVolume: "Volume de perna",
  tape: "Fita métrica",
  ultrasound: "Ultrassom",
  clinical: "Ficha clínica",
  blood: "Exame de sangue",
  symptoms: "Sintomas",
  evorix: "Evorix",
};

// A record kind as the page names it; an unknown kind as it came.
export const rotuloDoTipo = (kind: string): string => ROTULOS_DOS_TIPOS[kind] ?? kind;

// What a section that needs a patient shows while the name is blank.
export const SEM_NOME_DO_PACIENTE = "Digite o nome do paciente no topo da janela.";
