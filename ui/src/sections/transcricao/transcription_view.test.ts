import { expect, test } from "vitest";

import { emMegabytes, numeroDePessoas, progressoEmTexto, textoMostrado, textosParaCorrigir } from "./transcription_view";

const trecho = (speaker: number, text: string) => ({ startMs: 0, endMs: 1, speaker, text });

test("megabytes arredondados", () => {
  expect(emMegabytes(574041195)).toBe("574 MB");
  expect(emMegabytes(499_999)).toBe("0 MB");
  expect(emMegabytes(1_500_000)).toBe("2 MB");
});

test("pessoas: o maior número mais um", () => {
  expect(numeroDePessoas([])).toBe(0);
  expect(numeroDePessoas([trecho(0, "a"), trecho(2, "b")])).toBe(3);
});

test.each([
  ["sem edição", null, "todos", "", "todos"],
  ["edição e trechos novos", { texto: "editado  \n", desde: 1 }, "todos", "novos", "editado\n\nnovos"],
  ["edição sem trechos novos", { texto: "editado", desde: 1 }, "todos", "", "editado"],
  ["edição apagada", { texto: "   ", desde: 1 }, "todos", "novos", "novos"],
])("texto mostrado: %s", (_, editado, todos, depois, esperado) => {
  expect(textoMostrado(editado, todos, depois)).toBe(esperado);
});

test("textos da correção: os trechos e por último a edição", () => {
  expect(textosParaCorrigir([trecho(0, "a"), trecho(1, "b")], null)).toEqual(["a", "b", ""]);
  expect(textosParaCorrigir([trecho(0, "a")], { texto: "x", desde: 1 })).toEqual(["a", "x"]);
});

test("progresso: nada enquanto o total é 0 ou 1", () => {
  expect(progressoEmTexto(null)).toBeNull();
  expect(progressoEmTexto({ file: "f", received: 0, total: 1 })).toBeNull();
  expect(progressoEmTexto({ file: "detecção de fala", received: 1, total: 3 })).toBe("detecção de fala: 33%");
});
