import { describe, expect, test } from "vitest";

import { caminhoDoPentagono, corDaParte, porcentagemDoDestaque, posicaoNaRegua, textoRelativo } from "./drawing";

describe("o caminho do pentágono", () => {
  test.each([
    ["cinco eixos inteiros", [1, 1, 1, 1, 1], "M130.0 52.0 L204.2 105.9 L175.8 193.1 L84.2 193.1 L55.8 105.9 Z"],
    ["cinco eixos pela metade", [0.5, 0.5, 0.5, 0.5, 0.5], "M130.0 91.0 L167.1 117.9 L152.9 161.6 L107.1 161.6 L92.9 117.9 Z"],
    ["um eixo em zero fica no centro", [0, 1, 1, 1, 1], "M130.0 130.0 L204.2 105.9 L175.8 193.1 L84.2 193.1 L55.8 105.9 Z"],
    ["quatro eixos: cima, direita, baixo, esquerda", [1, 0.5, 1, 0.5], "M130.0 52.0 L169.0 130.0 L130.0 208.0 L91.0 130.0 Z"],
  ])("%s", (_, fracoes, caminho) => {
    expect(caminhoDoPentagono(fracoes)).toBe(caminho);
  });
});

describe("a cor de cada parte da silhueta", () => {
  test.each([
    [1.3, 85],
    [1.6, 85],
    [0.8, 15],
    [0.5, 15],
    [null, 43],
    [1, 43],
    [1.05, 50],
    [1.2, 71],
  ])("gordura relativa %s pinta %i %% de destaque", (relativa, porcento) => {
    expect(porcentagemDoDestaque(relativa)).toBe(porcento);
  });

  test("a mistura do destaque na cor do painel", () => {
    expect(corDaParte(1.3)).toBe("color-mix(in srgb, var(--destaque) 85%, var(--painel))");
  });
});

test.each([
  [1.04, "na média do corpo"],
  [1.05, "na média do corpo"],
  [0.95, "na média do corpo"],
  [1.1, "10 % acima da média do corpo"],
  [1.3, "30 % acima da média do corpo"],
  [0.9324, "7 % abaixo da média do corpo"],
])("gordura relativa %s: %s", (r, texto) => {
  expect(textoRelativo(r)).toBe(texto);
});

test.each([
  [37, 5, 60, "58.2%"],
  [5, 5, 60, "0.0%"],
  [60, 5, 60, "100.0%"],
  [10, 10, 10, "0.0%"],
])("o valor %s numa régua de %s a %s fica em %s", (valor, min, max, posicao) => {
  expect(posicaoNaRegua(valor, min, max)).toBe(posicao);
});
