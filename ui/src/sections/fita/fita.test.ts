import { expect, test } from "vitest";

import { FITA_VAZIA, medidasDaFita, notaCinturaAltura, notaCinturaQuadril } from "./fita";

test("as nove chaves vão sempre; vírgula decimal lida, letras como não dadas", () => {
  expect(medidasDaFita({ ...FITA_VAZIA, waistCm: "80,5", hipsCm: "1OO", heightCm: " 170 " })).toEqual({
    heightCm: 170,
    neckCm: null,
    shoulderCm: null,
    chestCm: null,
    bicepsCm: null,
    waistCm: 80.5,
    hipsCm: null,
    thighCm: null,
    calfCm: null,
  });
});

test.each([
  [{ value: 0.8, cutoff: 0.85, aboveCutoff: false }, "female", "corte de 0,85 para mulheres · abaixo do corte · OMS"],
  [
    { value: 0.9, cutoff: 0.85, aboveCutoff: true },
    "female",
    "corte de 0,85 para mulheres · acima do corte, sugere distribuição central de gordura · OMS",
  ],
  [{ value: 0.9, cutoff: 0.9, aboveCutoff: false }, "male", "corte de 0,90 para homens · abaixo do corte · OMS"],
] as const)("cintura/quadril %j %s", (razao, sexo, nota) => {
  expect(notaCinturaQuadril(razao, sexo)).toBe(nota);
});

test("cintura/altura", () => {
  expect(notaCinturaAltura({ value: 0.5, cutoff: 0.5, aboveCutoff: false })).toBe(
    "corte de 0,50 · abaixo do corte · Browning et al., 2010",
  );
  expect(notaCinturaAltura({ value: 0.55, cutoff: 0.5, aboveCutoff: true })).toBe(
    "corte de 0,50 · acima do corte, sugere risco cardiovascular aumentado · Browning et al., 2010",
  );
});
