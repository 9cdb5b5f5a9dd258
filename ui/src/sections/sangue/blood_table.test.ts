import { expect, test, vi } from "vitest";

import {
  celulasParaConferir,
  dataDaColeta,
  dicaDaCelula,
  itensDaLeitura,
  notaDaLeitura,
  pedidoDaFaixa,
  referenciaDaSerie,
  rotuloComum,
  rodapeDoGrafico,
  seriesOferecidas,
  tabelaDeAcompanhamento,
  textoDaCelula,
  textoDoResultadoLido,
  type FaixaDoGrafico,
  type Registro,
  type ResultadoLido,
} from "./blood_table";

const coleta = (measuredAt: string, valores: [string, string, number, string, string?][]): Registro => ({
  kind: "blood",
  measuredAt,
  metrics: valores.map(([key, label, value, unit]) => ({ key, label, value, unit })),
  details: valores
    .filter((v) => v[4] !== undefined)
    .map(([, label, , , ref]) => ({ label: `${label} (referência)`, value: ref! })),
});

test("uma coluna por coleta, com a hora quando o dia tem duas; uma linha por exame e unidade, na ordem em que aparecem", () => {
  const registros: Registro[] = [
    coleta("2025-03-05T08:00:00", [["sangue_glicose", "Glicose", 5, "mmol/L"], ["sangue_tsh", "TSH", 2.1, "µUI/mL", "0,4 a 4"]]),
    { kind: "tape", measuredAt: "2025-02-01T10:00:00", metrics: [{ key: "fita_cintura", label: "Cintura", value: 80, unit: "cm" }], details: [] },
    coleta("2025-01-05T08:00:00", [["sangue_glicose", "Glicose", 90, "mg/dL", "70 a 99"], ["sangue_hemoglobina", "Hemoglobina", 11.2, "g/dL", "12 a 16"]]),
    coleta("2025-03-05T10:00:00", [["sangue_glicose", "Glicose", 250, "mg/dL", "70 a 99"]]),
  ];
  const t = tabelaDeAcompanhamento(registros);
  expect(t.coletas.map((c) => c.titulo)).toEqual(["05/01/2025", "05/03/2025 08:00", "05/03/2025 10:00"]);
  // A glucose in mmol/L is never set beside one in mg/dL.
  expect(t.linhas.map((l) => [l.key, l.unit])).toEqual([
    ["sangue_glicose", "mg/dL"],
    ["sangue_hemoglobina", "g/dL"],
    ["sangue_glicose", "mmol/L"],
    ["sangue_tsh", "µUI/mL"],
  ]);
  // The second collection of the day is in the table too.
  expect(t.linhas[0].celulas.map((c) => [c.value, c.reference])).toEqual([
    [90, "70 a 99"],
    [null, ""],
    [250, "70 a 99"],
  ]);
  expect(t.linhas[2].celulas.map((c) => c.value)).toEqual([null, 5, null]);
  expect(dicaDaCelula(t.linhas[0].celulas[0])).toBe("Referência: 70 a 99");
  expect(dicaDaCelula(t.linhas[1].celulas[1])).toBeUndefined();
  // Only cells with a value and a reference are rated, with unit, mark and key.
  expect(celulasParaConferir(t)).toEqual({
    posicoes: [[0, 0], [0, 2], [1, 0], [3, 1]],
    itens: [
      [90, "70 a 99", "mg/dL", null, "sangue_glicose"],
      [250, "70 a 99", "mg/dL", null, "sangue_glicose"],
      [11.2, "12 a 16", "g/dL", null, "sangue_hemoglobina"],
      [2.1, "0,4 a 4", "µUI/mL", null, "sangue_tsh"],
    ],
  });
  expect(referenciaDaSerie(t, { key: "sangue_tsh", unit: "µUI/mL" })).toBe("0,4 a 4");
  expect(referenciaDaSerie(t, { key: "sangue_glicose", unit: "mg/dL" })).toBe("70 a 99");
  expect(referenciaDaSerie(t, { key: "sangue_glicose@mmol/L", unit: "mmol/L" })).toBe("");
  expect(referenciaDaSerie(t, { key: "sangue_ferritina", unit: "ng/mL" })).toBe("");
});

test("dois do mesmo minuto levam os segundos; duas dosagens numa coleta, duas linhas", () => {
  const t = tabelaDeAcompanhamento([
    coleta("2025-03-05T07:00:59", [["sangue_glicose", "Glicose", 150, "mg/dL"]]),
    coleta("2025-03-05T07:00:00", [["sangue_glicose", "Glicose", 92, "mg/dL"], ["sangue_glicose", "Glicose", 110, "mg/dL"]]),
  ]);
  expect(t.coletas.map((c) => c.titulo)).toEqual(["05/03/2025 07:00:00", "05/03/2025 07:00:59"]);
  expect(t.linhas.map((l) => [l.label, ...l.celulas.map((c) => c.value)])).toEqual([
    ["Glicose", 92, 150],
    ["Glicose (2ª dosagem)", 110, null],
  ]);
});

test("a linha diz o que todos os seus resultados são: a glicose das 10:00 não fica na linha “Glicose jejum”", () => {
  const t = tabelaDeAcompanhamento([
    coleta("2025-02-20T10:00:00", [["sangue_glicose", "Glicose", 260, "mg/dL", "Inferior a 140"]]),
    coleta("2025-02-20T07:00:00", [
      ["sangue_glicose", "Glicose jejum", 92, "mg/dL", "70 a 99"],
      ["sangue_glicose", "Glicose jejum", 95, "mg/dL", "70 a 99"],
    ]),
    coleta("2025-01-10T08:00:00", [["sangue_pcr_ultrassensivel", "Proteína C reativa ultrassensível", 2.1, "mg/L"]]),
    coleta("2025-03-05T07:00:00", [["sangue_glicose", "Glicose jejum", 88, "mg/dL"], ["sangue_pcr", "Proteína C reativa", 4, "mg/L"]]),
  ]);
  expect(t.coletas.map((c) => c.titulo)).toEqual(["10/01/2025", "20/02/2025 07:00", "20/02/2025 10:00", "05/03/2025"]);
  expect(t.linhas.map((l) => [l.label, ...l.celulas.map((c) => c.value)])).toEqual([
    ["Proteína C reativa ultrassensível", 2.1, null, null, null],
    ["Glicose", null, 92, 260, 88],
    ["Glicose jejum (2ª dosagem)", null, 95, null, null],
    ["Proteína C reativa", null, null, null, 4],
  ]);
});

test("o rótulo comum: o deles quando o partilham, senão as palavras com que todos começam, senão o primeiro", () => {
  expect(rotuloComum(["Glicose jejum", "Glicose"])).toBe("Glicose");
  expect(rotuloComum(["Glicose", "Glicose jejum", "Glicose basal"])).toBe("Glicose");
  expect(rotuloComum(["Glicose jejum", "Glicose jejum"])).toBe("Glicose jejum");
  expect(rotuloComum(["Glicose - jejum", "Glicose - pós"])).toBe("Glicose");
  expect(rotuloComum(["Hb", "Hemoglobina"])).toBe("Hb");
  expect(rotuloComum([])).toBe("");
});

test("um limite mostra a sua marca e é conferido com ela; um resultado em palavras é conferido pelo seu texto", () => {
  const r = coleta("2025-03-05T08:00:00", [["sangue_pcr", "PCR", 0.5, "mg/L", "até 1,0"]]);
  r.metrics[0].qualifier = "<";
  r.details.unshift(
    { label: "Urina - Hemoglobina (resultado)", value: "+/4+" },
    { label: "Jejum", value: "12 horas" },
    { label: "Anti-HBs (resultado)", value: "Não reagente" },
    // Nothing rates a text without its reference, nor one that is a number.
    { label: "Nitrito (resultado)", value: "Negativo" },
    { label: "Zinco (resultado)", value: "1.500" },
  );
  r.details.push(
    { label: "Urina - Hemoglobina (referência)", value: "Negativo" },
    { label: "Anti-HBs (referência)", value: "Reagente" },
    { label: "Zinco (referência)", value: "70 a 120" },
  );
  const t = tabelaDeAcompanhamento([r]);
  expect(t.linhas.map((l) => [l.label, l.key, l.emTexto, textoDaCelula(l.celulas[0], l.unit), l.celulas[0].reference])).toEqual([
    ["PCR", "sangue_pcr", false, "< 0,5", "até 1,0"],
    ["Urina - Hemoglobina", "sangue_Urina - Hemoglobina", true, "+/4+", "Negativo"],
    ["Anti-HBs", "sangue_Anti-HBs", true, "Não reagente", "Reagente"],
    ["Nitrito", "sangue_Nitrito", true, "Negativo", ""],
    ["Zinco", "sangue_Zinco", true, "1.500", "70 a 120"],
  ]);
  // The text goes first, keyed by its label, as the program's report rates it.
  expect(celulasParaConferir(t)).toEqual({
    posicoes: [[0, 0], [1, 0], [2, 0]],
    itens: [
      [0.5, "até 1,0", "mg/L", "<", "sangue_pcr"],
      ["+/4+", "Negativo", "", null, "sangue_Urina - Hemoglobina"],
      ["Não reagente", "Reagente", "", null, "sangue_Anti-HBs"],
    ],
  });
});

test("a leitura: um texto é mostrado como foi escrito e vai para a conferência pelo seu texto", () => {
  const lidos: ResultadoLido[] = [
    { key: "hemoglobina", label: "Hemoglobina", value: 12.4, unit: "g/dL", reference: "Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5" },
    { key: "", label: "Urina - Hemoglobina", value: null, unit: "", reference: "Negativo", text: "+/4+", qualifier: null },
    { key: "pcr", label: "PCR", value: 2, unit: "mg/L", reference: "2,0 a 25,0", text: null, qualifier: "<" },
    { key: "tsh", label: "TSH", value: 2.1, unit: "µUI/mL", reference: null },
    { key: null, label: "Zinco", value: 90, unit: "µg/dL", reference: "70 a 120" },
    { key: "", label: "HBsAg", value: null, unit: "", reference: null, text: "Reagente", qualifier: null },
    { key: "", label: "Anti-HCV", value: null, unit: "", reference: "Não reagente", text: "Reagente", qualifier: null },
  ];
  expect(lidos.map(textoDoResultadoLido)).toEqual([
    "12,4 g/dL",
    "+/4+",
    "< 2 mg/L",
    "2,1 µUI/mL",
    "90 µg/dL",
    "Reagente",
    "Reagente",
  ]);
  expect(itensDaLeitura(lidos)).toEqual({
    posicoes: [0, 1, 2, 4, 6],
    itens: [
      [12.4, "Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5", "g/dL", null, "sangue_hemoglobina"],
      ["+/4+", "Negativo", "", null, "sangue_Urina - Hemoglobina"],
      [2, "2,0 a 25,0", "mg/L", "<", "sangue_pcr"],
      // Outside the catalogue the label names the analyte.
      [90, "70 a 120", "µg/dL", null, "sangue_Zinco"],
      ["Reagente", "Não reagente", "", null, "sangue_Anti-HCV"],
    ],
  });
});

test("a faixa do gráfico é pedida para o sexo dela, na unidade da série, com o último valor", () => {
  const serie = { key: "sangue_hemoglobina", unit: "g/dL", points: [{ value: 13 }, { value: 12.4 }] };
  expect(pedidoDaFaixa("Homens: 13,5 a 17,5 / Mulheres: 12,0 a 15,5", serie, "female")).toEqual({
    texto: "Homens: 13,5 a 17,5 / Mulheres: 12,0 a 15,5",
    sexo: "female",
    unidade: "g/dL",
    chave: "sangue_hemoglobina",
    valor: 12.4,
  });
  expect(pedidoDaFaixa("70 a 99", { key: "sangue_glicose", unit: "mg/dL", points: [] }, null)).toEqual({
    texto: "70 a 99",
    sexo: null,
    unidade: "mg/dL",
    chave: "sangue_glicose",
  });
});

test("só séries de sangue com dois pontos ou mais", () => {
  const serie = (key: string, n: number) => ({
    key,
    label: key,
    unit: "",
    points: Array.from({ length: n }, (_, i) => ({ at: `2025-0${i + 1}-01T08:00:00`, value: i })),
  });
  expect(seriesOferecidas([serie("sangue_tsh", 1), serie("peso", 3), serie("sangue_ferritina", 2)]).map((s) => s.key)).toEqual([
    "sangue_ferritina",
  ]);
});

test("a nota da leitura e o dia da coleta", () => {
  const leitura = {
    results: [],
    collectedAt: null,
    warnings: [],
    model: "llama3:8b",
    files: ["laudo.pdf", "foto.jpg"],
    laboratory: "Laboratório São Lucas",
    fromText: true,
    sentCharacters: 12345,
  };
  expect(notaDaLeitura(leitura)).toBe("Laboratório São Lucas · laudo.pdf, foto.jpg · llama3:8b · 12.345 caracteres enviados, sem imagem");
  expect(notaDaLeitura({ ...leitura, laboratory: null, fromText: false, sentCharacters: 0 })).toBe(
    "laudo.pdf, foto.jpg · llama3:8b · sem texto no PDF: foi lido como imagem",
  );
  expect(dataDaColeta("2025-03-05")).toBe("2025-03-05T08:00:00");
  vi.useFakeTimers({ now: new Date(2026, 1, 9, 15, 30) });
  expect(dataDaColeta("")).toBe("2026-02-09T08:00:00");
  vi.useRealTimers();
});

// The chart's footnote says the band is drawn only where it is, and why not
// where it is not.
test.each<[string, FaixaDoGrafico, string]>([
  ["12,0 a 16,0", "desenhada", "Faixa de referência do último laudo (12,0 a 16,0) desenhada ao fundo."],
  [
    "Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5",
    "sexo",
    "Faixa de referência do último laudo (Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5) não desenhada: o laboratório a dá por sexo, e o sexo do paciente não foi escolhido.",
  ],
  ["Fase folicular: 2 a 8", "ilegivel", "Faixa de referência do último laudo (Fase folicular: 2 a 8) não desenhada: o app não lê nela uma faixa para o gráfico."],
  ["12,0 a 16,0", "lendo", "Faixa de referência do último laudo (12,0 a 16,0)."],
  ["", "desenhada", "O laudo não trouxe faixa de referência para este exame."],
])("rodapé do gráfico com %j (%s)", (referencia, faixa, esperado) => {
  expect(rodapeDoGrafico(referencia, faixa)).toBe(esperado);
});
