import { describe, expect, test } from "vitest";

import { alternar, fichaDizAlgo, fichaDoFormulario, FORMULARIO_VAZIO, formularioDaFicha, separarComorbidades } from "./ficha";

describe("comorbidades", () => {
  test.each([
    [" hipotireoidismo,, insuficiência venosa ,  asma ,", ["hipotireoidismo", "insuficiência venosa", "asma"]],
    ["", []],
    [" , ,", []],
  ])("%j", (texto, pedacos) => {
    expect(separarComorbidades(texto)).toEqual(pedacos);
  });
});

test("cada botão marca o seu lado, e de novo volta a não avaliado", () => {
  expect([alternar(null, true), alternar(undefined, false), alternar(true, true), alternar(false, false)]).toEqual([
    true,
    false,
    null,
    null,
  ]);
  expect([alternar(true, false), alternar(false, true)]).toEqual([false, true]);
});

test("a ficha diz algo com um critério avaliado, um tipo ou um estágio; um sinal do exame não basta", () => {
  expect(fichaDizAlgo(FORMULARIO_VAZIO)).toBe(false);
  expect(fichaDizAlgo({ ...FORMULARIO_VAZIO, achados: { stemmerNegative: true, pain: null } })).toBe(false);
  expect(fichaDizAlgo({ ...FORMULARIO_VAZIO, achados: { pain: false } })).toBe(true);
  expect(fichaDizAlgo({ ...FORMULARIO_VAZIO, tipo: "one" })).toBe(true);
  expect(fichaDizAlgo({ ...FORMULARIO_VAZIO, estagio: "three" })).toBe(true);
});

test("a ficha guardada volta ao formulário e sai igual", () => {
  const guardada = {
    quorlaneType: "two" as const,
    stage: null,
    lipolymphedema: true,
    findings: { pain: true, feetSpared: false },
    comorbidities: ["asma", "hipotireoidismo"],
  };
  const f = formularioDaFicha(guardada);
  expect(f).toEqual({
    tipo: "two",
    estagio: "",
    lipolinfedema: true,
    achados: { pain: true, feetSpared: false },
    comorbidades: "asma, hipotireoidismo",
  });
  expect(fichaDoFormulario(f)).toEqual(guardada);
  expect(formularioDaFicha({})).toEqual(FORMULARIO_VAZIO);
});
