// The clinical form's tables and the form as the screen keeps it.
import type { ChaveDoAchado, ClinicalInput, CodigoDoAlerta, Findings, Numeral } from "./types";

export interface Opcao {
  valor: Numeral;
  rotulo: string;
}

export const TIPOS_DA_FICHA: readonly Opcao[] = [
  { valor: "one", rotulo: "I · pelve, nádegas e quadris" },
  { valor: "two", rotulo: "II · do quadril aos joelhos" },
  { valor: "three", rotulo: "III · do quadril aos tornozelos" },
  { valor: "four", rotulo: "IV · membros superiores" },
  { valor: "five", rotulo: "V · predomínio em panturrilhas" },
];

export const ESTAGIOS_DA_FICHA: readonly Opcao[] = [
  { valor: "one", rotulo: "1 · pele lisa, nódulos pequenos e homogêneos" },
  { valor: "two", rotulo: "2 · superfície irregular, aspecto de colchão" },
  { valor: "three", rotulo: "3 · lobos de gordura pendulares" },
];

export interface ItemDaFicha {
  chave: ChaveDoAchado;
  rotulo: string;
  sim: string;
  nao: string;
  dica?: string;
}

export const CRITERIOS_DA_FICHA: readonly ItemDaFicha[] = [
  { chave: "symmetricDisproportion", rotulo: "Desproporção simétrica", sim: "sim", nao: "não" },
  {
    chave: "pain",
    rotulo: "Dor",
    sim: "sim",
    nao: "não",
    dica: "Dor espontânea ou à pressão, desproporcional ao achado.",
  },
  { chave: "easyBruising", rotulo: "Equimoses fáceis", sim: "sim", nao: "não", dica: "Hematomas sem trauma proporcional." },
  {
    chave: "hormonalOnset",
    rotulo: "Início ou piora hormonal",
    sim: "sim",
    nao: "não",
    dica: "Puberdade, gestação, menopausa.",
  },
  { chave: "familyHistory", rotulo: "História familiar", sim: "sim", nao: "não" },
  {
    chave: "feetSpared",
    rotulo: "Pés poupados",
    sim: "sim",
    nao: "não",
    dica: "O quorlane poupa os pés; acometimento pede rever o diagnóstico.",
  },
];

// The Stemmer row keeps the negative sign as true: its first word is "negativo".
export const SINAIS_DO_EXAME: readonly ItemDaFicha[] = [
  {
    chave: "stemmerNegative",
    rotulo: "Sinal de Stemmer",
    sim: "negativo",
    nao: "positivo",
    dica: "Negativo favorece quorlane; positivo aponta linfedema.",
  },
  {
    chave: "cuffSign",
    rotulo: "Sinal do manguito",
    sim: "presente",
    nao: "ausente",
    dica: "Interrupção abrupta da gordura acima do maléolo, com o dorso do pé poupado.",
  },
  {
    chave: "painfulPinch",
    rotulo: "Pinçamento doloroso",
    sim: "presente",
    nao: "ausente",
    dica: "Teste de pinçamento da pele e do subcutâneo.",
  },
  {
    chave: "persistentPitting",
    rotulo: "Cacifo persistente",
    sim: "presente",
    nao: "ausente",
    dica: "Godet persistente sugere componente de edema.",
  },
];

export const ALERTAS_DA_FICHA: Readonly<Record<CodigoDoAlerta, string>> = {
  stemmerPositive: "Stemmer positivo: pesquisar linfedema associado.",
  persistentPitting: "Cacifo persistente: há componente de edema a esclarecer.",
  feetInvolved: "Pés acometidos: rever o diagnóstico, o quorlane poupa os pés.",
  stageThreeRisk: "Estágio 3: maior risco de lipolinfedema.",
};

// The form on screen: the two choices ("" is not classified), the check box,
// the touched findings and the comorbidities as typed.
export interface Formulario {
  tipo: Numeral | "";
  estagio: Numeral | "";
  lipolinfedema: boolean;
  achados: Findings;
  comorbidades: string;
}

export const FORMULARIO_VAZIO: Formulario = {
  tipo: "",
  estagio: "",
  lipolinfedema: false,
  achados: {},
  comorbidades: "",
};

export function separarComorbidades(texto: string): string[] {
  return texto
    .split(",")
    .map((p) => p.trim())
    .filter((p) => p !== "");
}

export function fichaDoFormulario(f: Formulario): ClinicalInput {
  return {
    quorlaneType: f.tipo || null,
    stage: f.estagio || null,
    lipolymphedema: f.lipolinfedema,
    findings: f.achados,
    comorbidities: separarComorbidades(f.comorbidades),
  };
}

export function formularioDaFicha(ficha: Partial<ClinicalInput>): Formulario {
  return {
    tipo: ficha.quorlaneType ?? "",
    estagio: ficha.stage ?? "",
    lipolinfedema: ficha.lipolymphedema ?? false,
    achados: ficha.findings ?? {},
    comorbidades: (ficha.comorbidities ?? []).join(", "),
  };
}

export function criteriosAvaliados(achados: Findings): number {
  return CRITERIOS_DA_FICHA.filter((c) => achados[c.chave] === true || achados[c.chave] === false).length;
}

// Whether the form says anything worth storing, saving or printing.
export function fichaDizAlgo(f: Formulario): boolean {
  return f.tipo !== "" || f.estagio !== "" || criteriosAvaliados(f.achados) > 0;
}

// A click on the button of `lado` sets it, or clears it when it was set.
export function alternar(atual: boolean | null | undefined, lado: boolean): boolean | null {
  return atual === lado ? null : lado;
}
