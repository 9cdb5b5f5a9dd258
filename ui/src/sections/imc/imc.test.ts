import { describe, expect, test } from "vitest";

import { eixosDoImc, pesoMaximo, pesosDaGrade, pontoDaPaciente, pontosDaCurva, rotuloDaCurva } from "./imc";

describe("eixos do gráfico de IMC", () => {
  test.each([
    [0, 140],
    [100, 140],
    [115, 140],
    [116, 150],
    [150, 180],
    [155, 180],
  ])("peso %i kg vai até %i kg", (peso, fim) => {
    expect(pesoMaximo(peso)).toBe(fim);
  });

  test("30 kg e o fim do eixo nas bordas; 140 e 200 cm embaixo e em cima", () => {
    const e = eixosDoImc(150);
    expect([e.x(30), e.x(180), e.x(105)]).toEqual([52, 544, 298]);
    expect([e.y(140), e.y(200), e.y(170)]).toEqual([346, 12, 179]);
    expect(pesosDaGrade(e)).toEqual([30, 50, 70, 90, 110, 130, 150, 170]);
    expect(pesosDaGrade(eixosDoImc(70))).toEqual([30, 50, 70, 90, 110, 130]);
  });
});

describe("curvas e rótulos", () => {
  const e = eixosDoImc(70);

  test("18,5 chega a 200 cm em 74 kg e leva o rótulo em cima", () => {
    expect(rotuloDaCurva(18.5, e)).toEqual({ x: e.x(74), y: 8, ancora: "middle" });
    const pontos = pontosDaCurva(18.5, e);
    expect(pontos).toHaveLength(31);
    expect(pontos.at(-1)).toEqual({ x: e.x(74), y: 12 });
  });

  test("40 sai pela direita antes de 200 cm e leva o rótulo na borda", () => {
    const r = rotuloDaCurva(40, e);
    const saida = Math.sqrt(140 / 40) * 100;
    expect(r.ancora).toBe("end");
    expect(r.x).toBe(540);
    expect(r.y).toBeCloseTo(e.y(saida) - 6, 10);
    // Only the heights whose weight is at most 140 kg: up to 186 cm.
    const pontos = pontosDaCurva(40, e);
    expect(pontos).toHaveLength(24);
    expect(pontos.at(-1)?.y).toBeCloseTo(e.y(186), 10);
  });

  test("a paciente fora das faixas desenhadas não tem ponto", () => {
    expect(pontoDaPaciente(70, 170, e)).toEqual({ x: e.x(70), y: 179 });
    expect(pontoDaPaciente(70, 135, e)).toBeNull();
    expect(pontoDaPaciente(25, 170, eixosDoImc(25))).toBeNull();
    expect(pontoDaPaciente(30, 200, e)).toEqual({ x: 52, y: 12 });
  });
});
