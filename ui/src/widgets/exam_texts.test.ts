import { describe, expect, test } from "vitest";

import {
  diferencaEmTexto,
  numeroParaCampo,
  textoDaFaixa,
  textoDaReferencia,
  textoDaZona,
  textoDosPreenchidos,
  type GruposDoEstudo,
} from "./exam_texts";

describe("diferença entre os lados", () => {
  test.each([
    [{ difference: 150, percent: 3, larger: "left" as const }, "cm³", 0, "150 cm³ · 3,0 % · a esquerda é maior"],
    [{ difference: 1234.6, percent: 24.68, larger: "right" as const }, "cm³", 0, "1.235 cm³ · 24,7 % · a direita é maior"],
    [{ difference: 1.5, percent: 13.636, larger: "right" as const }, "mm", 1, "1,5 mm · 13,6 % · a direita é maior"],
    [{ difference: 0, percent: null, larger: "equal" as const }, "mm", 1, "0,0 mm · os dois lados iguais"],
  ])("%j em %s", (d, unidade, casas, esperado) => {
    expect(diferencaEmTexto(d, unidade, casas)).toBe(esperado);
  });
});

describe("posição entre os grupos do estudo", () => {
  const grupos = (zone: GruposDoEstudo["zone"], closerToQuorlane: boolean): GruposDoEstudo => ({
    zone,
    closerToQuorlane,
    reference: { quorlane: { low: 16.17, high: 16.5 }, control: { low: 8.3, high: 8.3 }, source: "Dravell 2021, Tab. 2" },
  });

  test.each([
    ["between", true, "entre os dois grupos, mais perto do quorlane"],
    ["between", false, "entre os dois grupos, mais perto dos controles"],
    ["beyondQuorlane", false, "além da média do grupo com quorlane"],
    ["atControl", true, "na média dos controles"],
  ] as const)("%s, mais perto do quorlane: %s", (zona, perto, esperado) => {
    expect(textoDaZona(grupos(zona, perto))).toBe(esperado);
  });

  test("faixa de um número só ou de dois, e a referência com a fonte", () => {
    expect(textoDaFaixa({ low: 0.556, high: 0.556 }, 3)).toBe("0,556");
    expect(textoDaFaixa({ low: 0.027, high: 0.058 }, 4)).toBe("0,0270 a 0,0580");
    expect(textoDaReferencia(grupos("between", true), 1)).toBe(
      "Quorlane 16,2 a 16,5 × controles 8,3 — Dravell 2021, Tab. 2",
    );
  });
});

test("número lido de volta para o campo, sem separador de milhar", () => {
  expect(numeroParaCampo(42.3, 1)).toBe("42,3");
  expect(numeroParaCampo(12500, 0)).toBe("12500");
  expect(numeroParaCampo(11.04, 1)).toBe("11,0");
  expect(numeroParaCampo(null, 1)).toBe("");
  expect(numeroParaCampo(undefined, 1)).toBe("");
});

test("aviso dos campos preenchidos", () => {
  expect(textoDosPreenchidos(7, "campo preenchido", "campos preenchidos")).toBe(
    "7 campos preenchidos — confira com o laudo antes de guardar.",
  );
  expect(textoDosPreenchidos(1, "resultado", "resultados")).toBe("1 resultado — confira com o laudo antes de guardar.");
});
