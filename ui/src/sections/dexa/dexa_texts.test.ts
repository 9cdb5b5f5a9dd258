import { expect, test } from "vitest";

import {
  aparelhoDoLaudo,
  casasDoIndice,
  entradaDaDexa,
  formularioDaLeitura,
  REFERENCIA_DA_CONVERSAO,
  referenciasDaDexa,
  type AvaliacaoDexa,
  type IndiceDexa,
} from "./dexa_texts";

test.each([
  ["Lunar iDXA", "unknown", "geLunar"],
  ["GE Prodigy", "other", "geLunar"],
  ["Hologic Horizon A", "unknown", "hologicHorizonA"],
  ["HOLOGIC Discovery", "geLunar", "hologicOther"],
  ["Norland XR-800", "unknown", "other"],
  ["", "hologicHorizonA", "hologicHorizonA"],
  [null, "geLunar", "geLunar"],
] as const)("aparelho do laudo %j com a escolha %s", (texto, atual, esperado) => {
  expect(aparelhoDoLaudo(texto, atual)).toBe(esperado);
});

test("casas do índice pelo corte", () => {
  expect(casasDoIndice(0.05)).toBe(4);
  expect(casasDoIndice(0.0133)).toBe(4);
  expect(casasDoIndice(0.1)).toBe(3);
  expect(casasDoIndice(0.383)).toBe(3);
});

test("a leitura preenche os campos de modo que voltam a ser o mesmo número", () => {
  const f = formularioDaLeitura({
    bmi: 42.3,
    fat: { legsG: 12500, armsG: 99.96, trunkG: null },
    device: null,
    examDate: null,
    filled: [],
    files: [],
    model: "m",
    convertedFromKg: false,
    warnings: [],
  });
  expect(f).toEqual({ bmi: "42,3", totalG: "", legsG: "12500", armsG: "100,0", trunkG: "", androidG: "", gynoidG: "" });
  const entrada = entradaDaDexa({ ...f, gynoidG: "abc", totalG: " 45 600 " }, "geLunar", false);
  expect(entrada).toEqual({
    bmi: 42.3,
    fat: { totalG: 45600, legsG: 12500, armsG: 100, trunkG: null, androidG: null, gynoidG: null },
    device: "geLunar",
    calibrateToLunar: false,
  });
});

test("referências na ordem em que os estudos aparecem, e a da conversão quando cabe", () => {
  const indice = (id: string, study: string): IndiceDexa => ({
    rule: { id, study, cutoff: 0.5, direction: "atLeast", sensitivity: 0.8, specificity: 0.8 },
    value: 0.5,
    suggestsQuorlane: false,
    groups: null,
  });
  const avaliacao = (warnings: string[], calibrationApplied = false): AvaliacaoDexa => ({
    indices: [indice("d1LegsPerBmi", "zerezer2015"), indice("b1LegsArmsToTotal", "zevo2022"), indice("d2GynoidPerBmi", "zerezer2015")],
    warnings,
    calibrationApplied,
    valuesUsed: {},
  });
  const semConversao = referenciasDaDexa(avaliacao(["deviceUnknown"]));
  expect(semConversao.map((r) => r.slice(0, 7))).toEqual(["Zerezer", "Zevo et"]);
  for (const [avisos, aplicada] of [[["calibrationAvailable"], false], [["deviceNotLunar"], false], [[], true]] as const)
    expect(referenciasDaDexa(avaliacao([...avisos], aplicada))).toEqual([...semConversao, REFERENCIA_DA_CONVERSAO]);
});
