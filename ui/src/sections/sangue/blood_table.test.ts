import { expect, test, vi } from "vitest";

import {
  celulasParaConferir,
  dataDaColeta,
  dicaDaCelula,
  notaDaLeitura,
  referenciaDaSerie,
  seriesOferecidas,
  tabelaDeAcompanhamento,
  type Registro,
} from "./blood_table";

const coleta = (measuredAt: string, valores: [string, string, number, string, string?][]): Registro => ({
  kind: "blood",
  measuredAt,
  metrics: valores.map(([key, label, value, unit]) => ({ key, label, value, unit })),
  details: valores
    .filter((v) => v[4] !== undefined)
    .map(([, label, , , ref]) => ({ label: `${label} (referência)`, value: ref! })),
});

test("uma coluna por dia, a primeira coleta do dia vence; uma linha por exame e unidade, na ordem em que aparecem", () => {
  const registros: Registro[] = [
    coleta("2025-03-05T08:00:00", [["sangue_glicose", "Glicose", 5, "mmol/L"], ["sangue_tsh", "TSH", 2.1, "µUI/mL", "0,4 a 4"]]),
    { kind: "tape", measuredAt: "2025-02-01T10:00:00", metrics: [{ key: "fita_cintura", label: "Cintura", value: 80, unit: "cm" }], details: [] },
    coleta("2025-01-05T08:00:00", [["sangue_glicose", "Glicose", 90, "mg/dL", "70 a 99"], ["sangue_hemoglobina", "Hemoglobina", 11.2, "g/dL", "12 a 16"]]),
    coleta("2025-03-05T15:00:00", [["sangue_glicose", "Glicose", 200, "mg/dL"]]),
  ];
  const t = tabelaDeAcompanhamento(registros);
  expect(t.datas).toEqual(["2025-01-05", "2025-03-05"]);
  // A glucose in mmol/L is never set beside one in mg/dL.
  expect(t.linhas.map((l) => [l.key, l.unit])).toEqual([
    ["sangue_glicose", "mg/dL"],
    ["sangue_hemoglobina", "g/dL"],
    ["sangue_glicose", "mmol/L"],
    ["sangue_tsh", "µUI/mL"],
  ]);
  expect(t.linhas[0].celulas).toEqual([
    { value: 90, reference: "70 a 99" },
    { value: null, reference: "" },
  ]);
  expect(t.linhas[2].celulas).toEqual([
    { value: null, reference: "" },
    { value: 5, reference: "" },
  ]);
  expect(dicaDaCelula(t.linhas[0].celulas[0])).toBe("Referência: 70 a 99");
  expect(dicaDaCelula(t.linhas[1].celulas[1])).toBeUndefined();
  // Only cells with a value and a reference are rated.
  expect(celulasParaConferir(t)).toEqual({
    posicoes: [[0, 0], [1, 0], [3, 1]],
    itens: [[90, "70 a 99"], [11.2, "12 a 16"], [2.1, "0,4 a 4"]],
  });
  expect(referenciaDaSerie(t, { key: "sangue_tsh", unit: "µUI/mL" })).toBe("0,4 a 4");
  expect(referenciaDaSerie(t, { key: "sangue_glicose", unit: "mg/dL" })).toBe("70 a 99");
  expect(referenciaDaSerie(t, { key: "sangue_glicose@mmol/L", unit: "mmol/L" })).toBe("");
  expect(referenciaDaSerie(t, { key: "sangue_ferritina", unit: "ng/mL" })).toBe("");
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
