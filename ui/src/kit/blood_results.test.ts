import { describe, expect, test } from "vitest";

import {
  avisoSemOSexo,
  chaveDoTexto,
  itemDoTextoParaConferir,
  itemParaConferir,
  referenciasDosResultados,
  resultadosEmTexto,
} from "./blood_results";

const registro = (metricas: [string, number][], detalhes: [string, string][]) => ({
  metrics: metricas.map(([label, value]) => ({ key: "sangue_glicose", label, value, unit: "mg/dL" })),
  details: detalhes.map(([label, value]) => ({ label, value })),
});

describe("cada resultado de sangue com a sua referência", () => {
  test.each<[string, ReturnType<typeof registro>, (number | null)[]]>([
    ["um resultado, a primeira referência do rótulo", registro([["Glicose", 92]], [["Glicose (referência)", "a"], ["Glicose (referência)", "b"]]), [0]],
    [
      "dois do mesmo rótulo, cada um com a sua, em ordem",
      registro([["Glicose", 92], ["Glicose", 150]], [["Jejum", "12 h"], ["Glicose (referência)", "70 a 99"], ["Glicose (referência)", "até 140"]]),
      [1, 2],
    ],
    [
      "dois do mesmo rótulo e uma referência só: de quem é não se sabe",
      registro([["Glicose", 92], ["Glicose", 150]], [["Glicose (referência)", "70 a 99"]]),
      [null, null],
    ],
    ["sem referência", registro([["Glicose", 92]], []), [null]],
  ])("%s", (_, r, esperado) => {
    expect(referenciasDosResultados(r)).toEqual(esperado);
  });
});

describe("os resultados em texto", () => {
  test("só os detalhes \"(resultado)\", cada um com a referência que os números deixaram", () => {
    const r = registro(
      [["Glicose", 92]],
      [
        ["Jejum", "12 horas"],
        ["Urina - Hemoglobina (resultado)", "+/4+"],
        ["Glicose (resultado)", "2+/4+"],
        ["Leucócitos (urina) (resultado)", "5 a 10 por campo"],
        [" (resultado)", "sem rótulo"],
        ["Glicose (referência)", "70 a 99"],
        ["Urina - Hemoglobina (referência)", "Negativo"],
        ["Glicose (referência)", "Negativo"],
      ],
    );
    expect(resultadosEmTexto(r)).toEqual([
      { label: "Urina - Hemoglobina", texto: "+/4+", referencia: "Negativo", detalhe: 1, detalheDaReferencia: 6 },
      // The number took the first glucose reference; the text has the one left.
      { label: "Glicose", texto: "2+/4+", referencia: "Negativo", detalhe: 2, detalheDaReferencia: 7 },
      { label: "Leucócitos (urina)", texto: "5 a 10 por campo", referencia: null, detalhe: 3, detalheDaReferencia: null },
    ]);
  });

  test("o pedido de conferência leva a unidade, a marca do limite e a chave", () => {
    expect(itemParaConferir({ value: 0.5, unit: "mg/L", qualifier: "<", key: "sangue_pcr" }, "até 1,0")).toEqual([
      0.5,
      "até 1,0",
      "mg/L",
      "<",
      "sangue_pcr",
    ]);
    expect(itemParaConferir({ value: 92, unit: "mg/dL" }, "70 a 99")).toEqual([92, "70 a 99", "mg/dL", null, null]);
  });

  // A result in words goes as its text, keyed by its label as the program's
  // report keys it; a blank text or one the program reads as a number goes
  // nowhere (sent as a text, it would have the whole rating refused).
  test.each<[string, string, string | null, ReturnType<typeof itemDoTextoParaConferir>]>([
    ["não reagente", "Não reagente", "", ["Não reagente", "Reagente", "", null, "sangue_Anti-HBs"]],
    ["cruzes", "++", null, ["++", "Reagente", "", null, "sangue_Anti-HBs"]],
    ["com a sua unidade", "Reagente (índice 12,0)", "S/CO", ["Reagente (índice 12,0)", "Reagente", "S/CO", null, "sangue_Anti-HBs"]],
    ["um traço", "-", "", ["-", "Reagente", "", null, "sangue_Anti-HBs"]],
    ["em branco", "  ", "", null],
    ["um número", "12", "", null],
    ["um número com milhar e sinal", " -1.500,5 ", "", null],
    ["infinito", "Infinity", "", null],
  ])("%s", (_, texto, unit, esperado) => {
    expect(itemDoTextoParaConferir({ texto, unit, key: chaveDoTexto("Anti-HBs") }, "Reagente")).toEqual(esperado);
  });
});

test("o aviso do laudo sem o sexo conta os resultados que esperam por ele", () => {
  expect(avisoSemOSexo(["within", null, "below"])).toBeNull();
  expect(avisoSemOSexo(null)).toBeNull();
  expect(avisoSemOSexo(["sexo", "within"])).toBe(
    "Sexo do paciente não informado: 1 resultado com referência por sexo não foi comparado à faixa.",
  );
  expect(avisoSemOSexo(["sexo", "above", "sexo"])).toBe(
    "Sexo do paciente não informado: 2 resultados com referência por sexo não foram comparados à faixa.",
  );
});
