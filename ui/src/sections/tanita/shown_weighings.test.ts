import { expect, test } from "vitest";

import { criarPesagensVistas, juntarNomes } from "./shown_weighings";
import { CARTAO_DE_EXEMPLO } from "./test_data";

const [M0, M1] = CARTAO_DE_EXEMPLO.measurements;

test("os outros para quem a pesagem esteve na tela: cada nome uma vez, nunca ela mesma, nem outra pesagem", () => {
  const vistas = criarPesagensVistas();
  vistas.marcar(M0, 0, "Roberto Alves");
  vistas.marcar(M0, 1, "Nina Prado");
  vistas.marcar(M0, 2, " roberto álves ");
  vistas.marcar(M0, 3, "Ana Souza");
  vistas.marcar(M0, 4, "  ");
  expect(vistas.deOutros(M0, 5, "Bia Reis")).toEqual(["Roberto Alves", "Nina Prado", "Ana Souza"]);
  // Her own earlier visits (another person number, her name) are not others.
  expect(vistas.deOutros(M0, 5, "Nina Prado")).toEqual(["Roberto Alves", "Ana Souza"]);
  expect(vistas.deOutros(M0, 3, "Ana Souza")).toEqual(["Roberto Alves", "Nina Prado"]);
  // The same weighing read again from the card (another id) is the same one.
  expect(vistas.deOutros({ ...M0, id: 9 }, 5, "Bia Reis")).toHaveLength(3);
  expect(vistas.deOutros(M1, 5, "Bia Reis")).toEqual([]);
});

test("só as escolhidas: quem a teve só na tela não conta; escolhida uma vez, continua escolhida para aquela pessoa", () => {
  const vistas = criarPesagensVistas();
  vistas.marcar(M0, 0, "Roberto Alves");
  vistas.marcar(M0, 1, "Nina Prado", true);
  // Shown again for Nina without a pick (the section opened anew): still hers.
  vistas.marcar(M0, 1, "Nina Prado");
  vistas.marcar(M0, 2, "Ana Souza");
  expect(vistas.deOutros(M0, 3, "Bia Reis", true)).toEqual(["Nina Prado"]);
  expect(vistas.deOutros(M0, 3, "Bia Reis")).toEqual(["Roberto Alves", "Nina Prado", "Ana Souza"]);
  expect(vistas.deOutros(M0, 1, "Nina Prado", true)).toEqual([]);
  expect(vistas.deOutros(M1, 3, "Bia Reis", true)).toEqual([]);
});

test("nomes juntados como a frase os diz", () => {
  expect(juntarNomes([])).toBe("");
  expect(juntarNomes(["A"])).toBe("A");
  expect(juntarNomes(["A", "B"])).toBe("A e B");
  expect(juntarNomes(["A", "B", "C"])).toBe("A, B e C");
});
