import { describe, expect, test } from "vitest";

import type { FaixaPlausivel } from "../bridge/types";
import { mensagemDaFaixa } from "./ranges";

const faixas = new Map<string, FaixaPlausivel>([
  ["weightKg", { key: "weightKg", unit: "kg", min: 20, max: 250 }],
  ["thicknessMm", { key: "thicknessMm", unit: "mm", min: 0.5, max: 80 }],
]);

describe("conferirFaixa", () => {
  test.each([
    ["300", "weightKg", false, "fora do esperado (20 a 250 kg)"],
    ["19,9", "weightKg", false, "fora do esperado (20 a 250 kg)"],
    ["20", "weightKg", false, null], // bounds included
    ["250", "weightKg", false, null],
    ["abc", "weightKg", false, "não é um número"],
    ["", "weightKg", false, null],
    ["   ", "weightKg", false, null],
    ["abc", "weightKg", true, null], // free text is never checked
    ["0,2", "thicknessMm", false, "fora do esperado (0,5 a 80 mm)"],
    ["9999", "semFaixa", false, null],
    ["9999", undefined, false, null],
    ["abc", undefined, false, "não é um número"],
  ] as const)("%j em %j (livre %j) → %j", (texto, medida, livre, esperado) => {
    expect(mensagemDaFaixa(faixas, texto, medida, livre)).toBe(esperado);
  });

  test("num campo em gramas o número é lido com o ponto de milhar, e o deslize aparece", () => {
    const gramas = new Map<string, FaixaPlausivel>([["tissueMassG", { key: "tissueMassG", unit: "g", min: 100, max: 150000 }]]);
    expect(mensagemDaFaixa(gramas, "12.300", "tissueMassG", false, "g")).toBeNull();
    expect(mensagemDaFaixa(gramas, "12,3", "tissueMassG", false, "g")).toBe("fora do esperado (100 a 150.000 g)");
    expect(mensagemDaFaixa(gramas, "12.300", "tissueMassG", false)).toBe("fora do esperado (100 a 150.000 g)");
  });

  test("sem as faixas ainda carregadas só o número é conferido", () => {
    expect(mensagemDaFaixa(null, "300", "weightKg", false)).toBeNull();
    expect(mensagemDaFaixa(null, "x", "weightKg", false)).toBe("não é um número");
  });
});
