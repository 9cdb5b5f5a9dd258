import { describe, expect, test } from "vitest";

// The cases the core's documents are checked against: the page prints a text
// the same way.
import casos from "../../../tests/fixtures/printed_text/cases.json";
import { textoDoPapel } from "./paper_text";

interface Caso {
  porque: string;
  texto: string;
  papel: string;
  so_no_nucleo?: boolean;
  // What the page prints where it differs: it draws Greek text as typed.
  na_pagina?: string;
}
const daPagina = (lista: Caso[]) =>
  lista.filter((c) => !c.so_no_nucleo).map((c) => [c.porque, c.texto, c.na_pagina ?? c.papel]);

describe("o texto no papel, como nos documentos do núcleo", () => {
  test.each(daPagina(casos.sentido))("cada sinal com seu sentido: %s", (_, texto, papel) => {
    expect(textoDoPapel(texto)).toBe(papel);
  });
  test.each(daPagina(casos.pedacos))("o que não tem forma não deixa pedaços: %s", (_, texto, papel) => {
    expect(textoDoPapel(texto)).toBe(papel);
  });
  test("a página não translitera: uma letra de outra escrita fica como foi digitada", () => {
    expect(textoDoPapel("Иван ≠ 5")).toBe("Иван diferente de 5");
  });
});
