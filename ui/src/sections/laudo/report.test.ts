import { describe, expect, test } from "vitest";

import {
  acrescentarModelo,
  consultaMostrada,
  detalhesDaAvaliacao,
  exameAntigo,
  itensDoSangueParaConferir,
  leiturasDosSintomas,
  linhasDeMedidas,
  linhasDoSangue,
  marcaNoLaudo,
  marcasDasMedidas,
  paresDeSintomas,
  prazoDaFolha,
  prazoEmMeses,
  retornoDaFolha,
  retornoNaoLido,
  retornoQueDiscorda,
  temTabelaDoSangue,
  tiposDoDia,
  variacaoDaConsulta,
  variacaoDesdeReferencia,
} from "./report";
import type { Consulta, MetricaDaConsulta, RegistroDaConsulta, RetornoDaConduta } from "./types";

const metrica = (key: string, value: number, previous: number | null, resto: Partial<MetricaDaConsulta> = {}) => ({
  key,
  label: key,
  unit: "",
  value,
  previous,
  previousAt: null,
  previousDays: null,
  change: previous === null ? null : value - previous,
  ...resto,
});

test.each<[string, number | null, boolean]>([
  ["sem data anterior conta como 0", null, false],
  ["um ano exato ainda não é antigo", 365, false],
  ["366 dias é antigo", 366, true],
  ["400 dias é antigo", 400, true],
])("exameAntigo: %s", (_, previousDays, esperado) => {
  expect(exameAntigo({ previousDays })).toBe(esperado);
});

test.each<[string, Pick<MetricaDaConsulta, "change" | "previous" | "unit">, string]>([
  ["queda com percentual sobre o valor anterior", { change: -1.5, previous: 79.96, unit: "kg" }, "-1,5 kg (-1,9 %)"],
  ["alta leva o sinal nos dois", { change: 2, previous: 40, unit: "cm" }, "+2,0 cm (+5,0 %)"],
  ["anterior 0: sem percentual", { change: 38, previous: 0, unit: "%" }, "+38,0 %"],
  ["anterior negativo: percentual sobre o valor absoluto", { change: 1, previous: -4, unit: "" }, "+1 (+25,0 %)"],
  ["sem anterior nem mudança", { change: null, previous: null, unit: "kg" }, "0,0 kg"],
  ["sem mudança, sem sinal", { change: 0, previous: 29.2, unit: "kg/m²" }, "0,0 kg/m² (0,0 %)"],
])("variacaoDaConsulta: %s", (_, m, esperado) => {
  expect(variacaoDaConsulta(m)).toBe(esperado);
});

test.each<[string, { change: number | null; changePercent: number | null; unit: string }, string]>([
  ["com percentual", { change: -1.5, changePercent: -1.8759, unit: "kg" }, "-1,5 kg (-1,9 %)"],
  ["sem percentual", { change: 38, changePercent: null, unit: "%" }, "+38,0 %"],
  ["mudança ausente conta como 0", { change: null, changePercent: null, unit: "cm³" }, "0 cm³"],
])("variacaoDesdeReferencia: %s", (_, l, esperado) => {
  expect(variacaoDesdeReferencia(l)).toBe(esperado);
});

test.each<[string, string, string]>([
  ["campo vazio", "", "Meia 20-30."],
  ["só brancos dão lugar ao modelo", "  \n ", "Meia 20-30."],
  ["texto aparado, um branco e o modelo", " Drenagem.  ", "Drenagem. Meia 20-30."],
])("acrescentarModelo: %s", (_, texto, esperado) => {
  expect(acrescentarModelo(texto, "Meia 20-30.")).toBe(esperado);
});

describe("sintomas", () => {
  const metricas = [
    metrica("peso", 80, 79),
    metrica("sintoma_dor", 4, 7),
    metrica("sintoma_peso", 5, null),
    metrica("sintoma_cansaco", 3, 4),
  ];

  test("um par [antes, hoje] por sintoma com nota anterior, na ordem do dia", () => {
    expect(paresDeSintomas(metricas)).toEqual([
      [7, 4],
      [4, 3],
    ]);
  });

  test("as leituras casam pela posição; null e resposta ausente ficam sem leitura", () => {
    expect([...leiturasDosSintomas(metricas, ["melhora de 3 pontos", null])]).toEqual([
      ["sintoma_dor", "melhora de 3 pontos"],
    ]);
    expect(leiturasDosSintomas(metricas, null).size).toBe(0);
  });
});

test("os tipos do dia, sem repetir, na ordem dos registros", () => {
  const registro = (kind: string) => ({ kind }) as RegistroDaConsulta;
  expect(tiposDoDia(["bioimpedance", "clinical", "bioimpedance", "symptoms"].map(registro))).toBe(
    "Bioimpedância · Ficha clínica · Sintomas",
  );
});

test("a consulta mostrada: o dia escolhido se houver, senão a mais recente", () => {
  const lista = ["2025-03-20", "2025-02-10"].map((date) => ({ date }) as Consulta);
  expect(consultaMostrada(lista, null)?.date).toBe("2025-03-20");
  expect(consultaMostrada(lista, "2025-02-10")?.date).toBe("2025-02-10");
  expect(consultaMostrada(lista, "2024-01-01")?.date).toBe("2025-03-20");
  expect(consultaMostrada([], "2025-02-10")).toBeNull();
});

describe("avaliação clínica sem as referências da tabela de sangue", () => {
  const sangue = (id: string, hora: string, metricas: string[], detalhes: [string, string][]): RegistroDaConsulta => ({
    id,
    kind: "blood",
    measuredAt: `2025-03-05T${hora}:00`,
    source: null,
    note: null,
    metrics: metricas.map((label) => ({ key: `sangue_${label}`, label, value: 1, unit: "" })),
    details: detalhes.map(([label, value]) => ({ label, value })),
  });
  // Two collections of the day (fasting and after a load) and the form.
  const registros: RegistroDaConsulta[] = [
    sangue("s7", "07:00", ["Glicose", "Ferritina"], [
      ["Glicose (referência)", "70 a 99"],
      ["Ferritina (referência)", "15 a 150 ng/mL"],
      ["Jejum", "12 horas"],
      ["Urina - Nitrito (resultado)", "Negativo"],
      ["Urina - Nitrito (referência)", "Negativo"],
    ]),
    sangue("s9", "09:00", ["Glicose"], [
      ["Glicose (referência)", "até 140"],
      ["Glicose (referência)", "outra faixa"],
    ]),
    {
      id: "f",
      kind: "clinical",
      measuredAt: "2025-03-05T10:00:00",
      source: null,
      note: null,
      metrics: [],
      details: [
        { label: "Tipo", value: "Tipo II" },
        { label: "Ferritina (referência)", value: "escrita à mão" },
      ],
    },
  ];
  const textos = (d: { label: string; value: string }[]) => d.map((x) => `${x.label}: ${x.value}`);
  const tabela = (measuredAt: string) => ({ measuredAt, metrics: [{ key: "k", label: "Glicose (09:00)", value: 1, unit: "" }], details: [] });

  test("a tabela do dia leva as referências e os resultados em texto de cada coleta; o resto fica", () => {
    expect(textos(detalhesDaAvaliacao(registros, tabela("2025-03-05T09:00:00")))).toEqual([
      "Jejum: 12 horas",
      "Glicose (referência): outra faixa",
      "Tipo: Tipo II",
      "Ferritina (referência): escrita à mão",
    ]);
  });
  test("sem tabela, ou com a tabela de outro dia, tudo é achado", () => {
    expect(detalhesDaAvaliacao(registros, null)).toHaveLength(9);
    expect(detalhesDaAvaliacao(registros, { ...tabela("2025-03-05T09:00:00"), metrics: [] })).toHaveLength(9);
    expect(detalhesDaAvaliacao(registros, tabela("2025-01-05T08:00:00"))).toHaveLength(9);
  });
  test("a marca da pesagem guardada com dúvida não é achado", () => {
    const pesagem = {
      id: "b",
      kind: "bioimpedance",
      measuredAt: "2025-03-05T08:00:00",
      source: null,
      note: null,
      metrics: [],
      details: [{ label: "Conferência do paciente", value: "guardada apesar da dúvida" }],
    };
    expect(detalhesDaAvaliacao([...registros, pesagem], null)).toHaveLength(9);
  });
});

describe("a tabela de sangue do laudo", () => {
  const registro = (metricas: [string, number, string?][], detalhes: [string, string][]) => ({
    metrics: metricas.map(([label, value, qualifier]) => ({ key: "sangue_glicose", label, value, unit: "mg/dL", qualifier })),
    details: detalhes.map(([label, value]) => ({ label, value })),
  });
  test("cada número ao lado da sua referência, depois os resultados em texto com as suas", () => {
    const r = {
      measuredAt: "2025-03-14T07:00:00",
      ...registro(
        [["Glicose", 92], ["Glicose", 150], ["PCR", 0.5, "<"]],
        [
          ["Urina - Nitrito (resultado)", "Negativo"],
          ["Glicose (referência)", "70 a 99"],
          ["Glicose (referência)", "até 140"],
          ["PCR (referência)", "até 1,0"],
          ["Urina - Nitrito (referência)", "Negativo"],
        ],
      ),
    };
    expect(linhasDoSangue(r).map((l) => [l.rotulo, l.metrica?.value ?? l.texto, l.metrica?.qualifier ?? null, l.referencia])).toEqual([
      ["Glicose", 92, null, "70 a 99"],
      ["Glicose", 150, null, "até 140"],
      ["PCR", 0.5, "<", "até 1,0"],
      ["Urina - Nitrito", "Negativo", null, "Negativo"],
    ]);
    // Each row beside its reference is rated, the text by its words and its
    // label's key, as the program's PDF rates it.
    expect(itensDoSangueParaConferir(linhasDoSangue(r))).toEqual({
      posicoes: [0, 1, 2, 3],
      itens: [
        [92, "70 a 99", "mg/dL", null, "sangue_glicose"],
        [150, "até 140", "mg/dL", null, "sangue_glicose"],
        [0.5, "até 1,0", "mg/dL", "<", "sangue_glicose"],
        ["Negativo", "Negativo", "", null, "sangue_Urina - Nitrito"],
      ],
    });
  });
  test("um resultado em palavras sem referência, ou que é um número, não é conferido", () => {
    const r = {
      measuredAt: "2025-03-14T07:00:00",
      ...registro(
        [["Glicose", 92]],
        [
          ["Anti-HBs (resultado)", "Não reagente"],
          ["HBsAg (resultado)", "Reagente"],
          ["Zinco (resultado)", "90"],
          ["Anti-HBs (referência)", "Reagente"],
          ["Zinco (referência)", "70 a 120"],
        ],
      ),
    };
    expect(itensDoSangueParaConferir(linhasDoSangue(r))).toEqual({
      posicoes: [1],
      itens: [["Não reagente", "Reagente", "", null, "sangue_Anti-HBs"]],
    });
  });
  test("a avaliação clínica não repete nada da tabela; um registro só de textos também tem tabela", () => {
    const r: RegistroDaConsulta = {
      id: "s",
      kind: "blood",
      measuredAt: "2025-03-14T07:00:00",
      source: null,
      note: null,
      ...registro([["Glicose", 92], ["Glicose", 150]], [["Urina - Cor (resultado)", "Amarelo citrino"], ["Jejum", "12 horas"], ["Glicose (referência)", "70 a 99"], ["Glicose (referência)", "até 140"]]),
    };
    const tabela = { measuredAt: r.measuredAt, metrics: r.metrics, details: r.details };
    expect(detalhesDaAvaliacao([r], tabela)).toEqual([{ label: "Jejum", value: "12 horas" }]);
    const soTextos = { ...r, metrics: [] };
    expect(temTabelaDoSangue({ ...tabela, metrics: [] })).toBe(true);
    expect(detalhesDaAvaliacao([soTextos], { ...tabela, metrics: [] }).map((d) => d.label)).toEqual([
      "Jejum",
      "Glicose (referência)",
      "Glicose (referência)",
    ]);
    expect(temTabelaDoSangue({ ...tabela, metrics: [], details: [{ label: "Glicose (referência)", value: "x" }] })).toBe(false);
  });
});

describe("as medidas listam cada resultado do dia", () => {
  const glicose = metrica("sangue_glicose", 150, null, { label: "Glicose", unit: "mg/dL" });
  const peso = metrica("peso", 70, 71, { label: "Peso", unit: "kg" });
  const sangue = (measuredAt: string) => ({
    measuredAt,
    metrics: [
      { key: "sangue_glicose", label: "Glicose (07:00:00)", value: 92, unit: "mg/dL" },
      { key: "sangue_glicose", label: "Glicose (07:00:59)", value: 150, unit: "mg/dL" },
      { key: "sangue_ferritina", label: "Ferritina", value: 80, unit: "ng/mL" },
    ],
    details: [],
  });
  test("uma linha por resultado da chave, com o rótulo da tabela do sangue", () => {
    expect(linhasDeMedidas([peso, glicose], sangue("2025-03-14T07:00:59"), "2025-03-14", []).map((m) => [m.label, m.value, m.change])).toEqual([
      ["Peso", 70, -1],
      ["Glicose (07:00:00)", 92, null],
      ["Glicose (07:00:59)", 150, null],
    ]);
  });
  test("cada resultado do dia leva nas medidas a marca que a tabela do sangue lhe dá", () => {
    const doDia = sangue("2025-03-14T07:00:59");
    const medidas = linhasDeMedidas([peso, glicose, metrica("sangue_ferritina", 80, null)], doDia, "2025-03-14", []);
    const linhas = linhasDoSangue(doDia);
    // The blood table's marks by its row: the second glucose above, the ferritin past its critical limit.
    const marcas = new Map([
      [1, marcaNoLaudo("above")!],
      [2, marcaNoLaudo("critical_below")!],
    ]);
    expect(marcasDasMedidas(medidas, linhas, marcas, true)).toEqual([null, null, " ↑", " ↓↓ valor crítico"]);
    expect(marcasDasMedidas(medidas, linhas, marcas, false)).toEqual([null, null, null, null]);
    // One glucose among the measures, two in the table: not told apart, not marked.
    expect(marcasDasMedidas([peso, glicose], linhas, marcas, true)).toEqual([null, null]);
    expect(marcaNoLaudo("within")).toBeNull();
    expect(marcaNoLaudo(null)).toBeNull();
  });
  test("o sangue de outro dia não muda as medidas", () => {
    expect(linhasDeMedidas([peso, glicose], sangue("2025-01-02T07:00:00"), "2025-03-14", [])).toEqual([peso, glicose]);
    expect(linhasDeMedidas([peso, glicose], null, "2025-03-14", [])).toEqual([peso, glicose]);
  });
});

// A blood collection of glucose results [value, unit] at a local time.
const coleta = (measuredAt: string, valores: [number, string][]): RegistroDaConsulta => ({
  id: `sangue-${measuredAt}`,
  kind: "blood",
  measuredAt,
  source: null,
  note: null,
  metrics: valores.map(([value, unit]) => ({ key: "sangue_glicose", label: "Glicose", value, unit })),
  details: [],
});

// The day's results as the program's `sangue_do_laudo` gives them: told
// apart by collection time or by order.
const doDia = (registros: RegistroDaConsulta[], rotulos: string[]) => ({
  measuredAt: registros[registros.length - 1].measuredAt,
  metrics: registros.flatMap((r) => r.metrics).map((m, i) => ({ ...m, label: rotulos[i] })),
  details: [],
});

describe("um resultado repetido só se compara com o seu igual do dia anterior", () => {
  // The row of the day as `consultas` gives it: the latest collection's
  // first result, beside the latest earlier collection's first one.
  const linhaDoDia = (valor: number, anterior: number | null) =>
    metrica("sangue_glicose", valor, anterior, {
      label: "Glicose",
      unit: "mg/dL",
      previousAt: anterior === null ? null : "2025-03-10T09:00:00",
      previousDays: anterior === null ? null : 10,
    });
  test.each<[string, RegistroDaConsulta[], RegistroDaConsulta[], string[], number, (number | null)[]]>([
    [
      "uma curva com duas coletas por dia: jejum com jejum, 120 min com 120 min",
      [coleta("2025-03-10T07:00:00", [[100, "mg/dL"]]), coleta("2025-03-10T09:00:00", [[160, "mg/dL"]])],
      [coleta("2025-03-20T07:00:00", [[92, "mg/dL"]]), coleta("2025-03-20T09:00:00", [[150, "mg/dL"]])],
      ["Glicose (07:00)", "Glicose (09:00)"],
      160,
      [100, 160],
    ],
    [
      "dois resultados numa coleta, pela ordem",
      [coleta("2025-03-10T09:00:00", [[100, "mg/dL"], [160, "mg/dL"]])],
      [coleta("2025-03-20T07:00:00", [[92, "mg/dL"], [150, "mg/dL"]])],
      ["Glicose (1ª dosagem)", "Glicose (2ª dosagem)"],
      100,
      [100, 160],
    ],
    [
      "duas coletas hoje depois de um resultado só: cada uma ao lado dele",
      [coleta("2025-03-10T09:00:00", [[100, "mg/dL"]])],
      [coleta("2025-03-20T07:00:00", [[92, "mg/dL"]]), coleta("2025-03-20T09:00:00", [[150, "mg/dL"]])],
      ["Glicose (07:00)", "Glicose (09:00)"],
      100,
      [100, 100],
    ],
    [
      "duas dosagens sem hora hoje depois de um resultado só: cada uma ao lado dele",
      [coleta("2025-03-10T09:00:00", [[100, "mg/dL"]])],
      [coleta("2025-03-20T07:00:00", [[92, "mg/dL"], [150, "mg/dL"]])],
      ["Glicose (1ª dosagem)", "Glicose (2ª dosagem)"],
      100,
      [100, 100],
    ],
    [
      "o resultado só em outra unidade, como o programa o converteu",
      [coleta("2025-03-10T09:00:00", [[5.5, "mmol/L"]])],
      [coleta("2025-03-20T07:00:00", [[92, "mg/dL"], [150, "mg/dL"]])],
      ["Glicose (1ª dosagem)", "Glicose (2ª dosagem)"],
      99,
      [99, 99],
    ],
    [
      "um lugar em outra unidade não se compara",
      [coleta("2025-03-10T09:00:00", [[5.5, "mmol/L"], [160, "mg/dL"]])],
      [coleta("2025-03-20T07:00:00", [[92, "mg/dL"], [150, "mg/dL"]])],
      ["Glicose (1ª dosagem)", "Glicose (2ª dosagem)"],
      160,
      [null, 160],
    ],
  ])("%s", (_, anteriores, deHoje, rotulos, anteriorDaLinha, esperados) => {
    const linhas = linhasDeMedidas(
      [linhaDoDia(150, anteriorDaLinha)],
      doDia(deHoje, rotulos),
      "2025-03-20",
      [...deHoje, ...anteriores].reverse(),
    );
    expect(linhas.map((l) => [l.label, l.previous])).toEqual(rotulos.map((r, i) => [r, esperados[i]]));
    for (const l of linhas) {
      expect(l.change).toBe(l.previous === null ? null : l.value - l.previous);
      expect(l.previousAt === null).toBe(l.previous === null);
      if (l.previousAt) expect([l.previousAt.slice(0, 10), l.previousDays]).toEqual(["2025-03-10", 10]);
    }
  });
  test("um limite numa das pontas leva a sua marca e não dá variação", () => {
    const antes = coleta("2025-03-10T09:00:00", [[0.5, "mg/dL"]]);
    antes.metrics[0].qualifier = "<";
    const hoje = coleta("2025-03-20T07:00:00", [[92, "mg/dL"], [150, "mg/dL"]]);
    hoje.metrics[1].qualifier = ">";
    const linhas = linhasDeMedidas(
      [{ ...linhaDoDia(150, 0.5), qualifier: ">", previousQualifier: "<", change: null }],
      { ...doDia([hoje], ["Glicose (1ª dosagem)", "Glicose (2ª dosagem)"]) },
      "2025-03-20",
      [hoje, antes],
    );
    expect(linhas.map((l) => [l.label, l.qualifier ?? null, l.value, l.previousQualifier ?? null, l.previous, l.change])).toEqual([
      ["Glicose (1ª dosagem)", null, 92, "<", 0.5, null],
      ["Glicose (2ª dosagem)", ">", 150, "<", 0.5, null],
    ]);
    // One result each day: the row as the program gave it, marks and all.
    const so = { ...linhaDoDia(92, 0.5), previousQualifier: "<", change: null };
    expect(linhasDeMedidas([so], doDia([coleta("2025-03-20T07:00:00", [[92, "mg/dL"]])], ["Glicose"]), "2025-03-20", [antes])).toEqual([so]);
  });
  test("um resultado hoje depois de uma curva: não se sabe qual é o seu igual", () => {
    const anteriores = [coleta("2025-03-10T07:00:00", [[100, "mg/dL"]]), coleta("2025-03-10T09:00:00", [[160, "mg/dL"]])];
    const hoje = [coleta("2025-03-20T07:00:00", [[92, "mg/dL"]])];
    const [linha, ...resto] = linhasDeMedidas([linhaDoDia(92, 160)], doDia(hoje, ["Glicose"]), "2025-03-20", [...hoje, ...anteriores]);
    expect(resto).toEqual([]);
    expect([linha.label, linha.value, linha.previous, linha.change]).toEqual(["Glicose", 92, null, null]);
  });
});

// The same days as the program's handout: a month end kept, and never a
// return before the day the handout is made.
test.each<[string, number, string, string | null]>([
  ["2025-08-31", 6, "2025-08-31", "Voltar em 28/02/2026 — 6 meses a partir de hoje."],
  ["2024-08-31", 6, "2024-08-31", "Voltar em 28/02/2025 — 6 meses a partir de hoje."],
  ["2023-08-31", 6, "2023-08-31", "Voltar em 29/02/2024 — 6 meses a partir de hoje."],
  ["2025-03-05", 1, "2025-03-06", "Voltar em 05/04/2025 — 1 mês a partir de hoje."],
  ["2026-09-21", 3, "2026-12-21", "Voltar em 21/12/2026 — 3 meses a partir de hoje."],
  ["2026-09-21", 3, "2026-12-24", "Voltar em 24/03/2027 — 3 meses a partir de hoje."],
  ["2026-11-30", 3, "2027-03-01", "Voltar em 01/06/2027 — 3 meses a partir de hoje."],
  ["2026-09-21", 12, "2026-09-21", "Voltar em 21/09/2027 — 12 meses a partir de hoje."],
  ["2026-09-21", 0, "2026-09-21", null],
  ["9999-10-01", 3, "9999-10-01", null],
])("a folha de %s com %i meses, feita em %s: %j", (dia, meses, hoje, esperado) => {
  expect(retornoDaFolha(dia, meses, hoje)).toBe(esperado);
});

// The plan's return as the program prints it on the handout: weeks and days
// as a day, a span as two, a plan that sets no day as it says.
const prazo = (kind: RetornoDaConduta["kind"], unit: RetornoDaConduta["unit"], from: number | null, to: number | null, text: string) => ({
  kind,
  unit,
  from,
  to,
  text,
});
const SEMANAS = prazo("count", "weeks", 8, 8, "8 semanas");
const DIAS = prazo("count", "days", 15, 15, "15 dias");
const FAIXA = prazo("range", "months", 3, 4, "3 a 4 meses");
const SEM = prazo("none", null, null, null, "sem necessidade de retorno");
const SE_PRECISAR = prazo("ifNeeded", null, null, null, "retorno se necessário");
const NAO_LIDO = prazo("unread", null, null, null, "Retorno após os exames");
const ALTA = prazo("discharge", null, null, null, "alta do acompanhamento");
const NO_DIA: RetornoDaConduta = { ...prazo("date", null, null, null, "15/03/2027"), date: "2027-03-15" };
const MES_E_MEIO: RetornoDaConduta = { ...prazo("count", "months", 1, 1, "1 mês e meio"), half: true };
test.each<[string, RetornoDaConduta, string, string | null]>([
  ["2026-12-24", ALTA, "2026-12-24", "Alta do acompanhamento: não há retorno marcado."],
  ["2026-12-24", NO_DIA, "2026-12-24", "Voltar em 15/03/2027."],
  ["2026-12-24", NO_DIA, "2027-03-15", "Voltar em 15/03/2027."],
  ["2026-12-24", NO_DIA, "2027-03-16", null],
  ["2026-12-24", MES_E_MEIO, "2026-12-24", "Voltar em 08/02/2027 — 1 mês e meio a partir de hoje."],
  ["2026-12-24", MES_E_MEIO, "2027-02-10", "Voltar em 25/03/2027 — 1 mês e meio a partir de hoje."],
  ["2026-12-24", SEMANAS, "2026-12-24", "Voltar em 18/02/2027 — 8 semanas a partir de hoje."],
  ["2026-12-24", prazo("count", "days", 90, 90, "90 dias"), "2026-12-24", "Voltar em 24/03/2027 — 90 dias a partir de hoje."],
  ["2026-12-24", DIAS, "2026-12-24", "Voltar em 08/01/2027 — 15 dias a partir de hoje."],
  ["2026-12-24", DIAS, "2027-01-15", "Voltar em 30/01/2027 — 15 dias a partir de hoje."],
  ["2026-12-24", FAIXA, "2026-12-24", "Voltar entre 24/03/2027 e 24/04/2027 — 3 a 4 meses a partir de hoje."],
  ["2026-12-24", prazo("range", "days", 30, 45, "30 a 45 dias"), "2027-01-30", "Voltar entre 01/03/2027 e 16/03/2027 — 30 a 45 dias a partir de hoje."],
  ["2026-12-24", SEM, "2026-12-24", "Sem necessidade de retorno."],
  ["2026-12-24", SE_PRECISAR, "2026-12-24", "Sem retorno marcado: volte quando precisar."],
])("a folha de %s com %j, feita em %s: %j", (dia, p, hoje, esperado) => {
  expect(retornoDaFolha(dia, p, hoje)).toBe(esperado);
});

test("o retorno da folha: o da paciente, depois o da conduta que se lê, depois o das configurações", () => {
  expect(prazoDaFolha(null, SEMANAS, 6)).toEqual(SEMANAS);
  expect(prazoDaFolha(null, NAO_LIDO, 6)).toEqual(prazoEmMeses(6));
  expect(prazoDaFolha(null, null, undefined)).toBeUndefined();
  expect(prazoDaFolha(6, SEMANAS, 12)).toEqual(prazoEmMeses(6));
  expect(prazoDaFolha(0, SEM, 6)).toEqual(SEM);
  expect(prazoDaFolha(0, SEMANAS, 6)).toEqual(prazoEmMeses(0));
  expect(prazoDaFolha(0, ALTA, 6)).toEqual(ALTA);
  expect(prazoDaFolha(null, ALTA, 6)).toEqual(ALTA);
  expect(prazoDaFolha(null, NO_DIA, 6)).toEqual(NO_DIA);
});

test.each<[number | null, RetornoDaConduta | null, string | null]>([
  [null, SEMANAS, null],
  [3, prazo("count", "months", 3, 3, "3 meses"), null],
  [0, SEM, null],
  [0, SE_PRECISAR, null],
  [0, ALTA, null],
  [6, NAO_LIDO, null],
  [6, ALTA, "A conduta dá alta do acompanhamento, mas o retorno combinado é de 6 meses, e a folha sai com 6 meses. Mude o “Retorno combinado” ou a conduta para que digam o mesmo."],
  [3, NO_DIA, "A conduta marca o retorno para 15/03/2027, mas o retorno combinado é de 3 meses, e a folha sai com 3 meses. Mude o “Retorno combinado” ou a conduta para que digam o mesmo."],
  [1, MES_E_MEIO, "A conduta fala em retorno em 1 mês e meio, mas o retorno combinado é de 1 mês, e a folha sai com 1 mês. Mude o “Retorno combinado” ou a conduta para que digam o mesmo."],
  [6, SEMANAS, "A conduta fala em retorno em 8 semanas, mas o retorno combinado é de 6 meses, e a folha sai com 6 meses. Mude o “Retorno combinado” ou a conduta para que digam o mesmo."],
  [6, FAIXA, "A conduta fala em retorno em 3 a 4 meses, mas o retorno combinado é de 6 meses, e a folha sai com 6 meses. Mude o “Retorno combinado” ou a conduta para que digam o mesmo."],
  [1, SEM, "A conduta diz que não há necessidade de retorno, mas o retorno combinado é de 1 mês, e a folha sai com 1 mês. Mude o “Retorno combinado” ou a conduta para que digam o mesmo."],
  [0, DIAS, "A conduta fala em retorno em 15 dias, mas o retorno combinado está sem lembrete, e a folha sai sem data de retorno. Mude o “Retorno combinado” ou a conduta para que digam o mesmo."],
])("combinado %j e a conduta %j: %j", (doPaciente, daConduta, esperado) => {
  expect(retornoQueDiscorda(doPaciente, daConduta)).toBe(esperado);
});

test("o retorno que o app não lê: a página diz com o que a folha sai", () => {
  const naoLe = "O app não consegue ler o retorno que a conduta escreve (“Retorno após os exames”)";
  expect(retornoNaoLido(null, SEMANAS, 6)).toBeNull();
  expect(retornoNaoLido(null, NAO_LIDO, 6)).toBe(
    `${naoLe}: a folha sai com 6 meses, o retorno das configurações. Escolha o “Retorno combinado” ou escreva na conduta, por exemplo, “Retorno em 3 meses”.`,
  );
  expect(retornoNaoLido(3, NAO_LIDO, 6)).toBe(`${naoLe}: a folha sai com o “Retorno combinado”, de 3 meses. Confira se é o que a conduta diz.`);
  expect(retornoNaoLido(0, NAO_LIDO, 6)).toBe(
    `${naoLe}: a folha sai sem data de retorno, como no “Retorno combinado”. Confira se é o que a conduta diz.`,
  );
});
