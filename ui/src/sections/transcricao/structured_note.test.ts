import { expect, test } from "vitest";

import type { CampoDoEstruturado } from "../../bridge/types";
import { agruparCampos, contarPreenchidos, dicaDoCampo, valorDoCampo } from "./structured_note";

function campo(extra: Partial<CampoDoEstruturado>): CampoDoEstruturado {
  return {
    label: "Campo",
    kind: "text",
    hint: "",
    section: "",
    value: "",
    items: [],
    evidence: [],
    locked: false,
    ...extra,
  };
}

test.each([
  ["sim/não: NAO com brancos", campo({ kind: "yesNo", value: "  NAO " }), "Não"],
  ["sim/não: não", campo({ kind: "yesNo", value: "não" }), "Não"],
  ["sim/não: Sim", campo({ kind: "yesNo", value: " SIM" }), "Sim"],
  ["sim/não: outra palavra fica como veio", campo({ kind: "yesNo", value: " talvez " }), " talvez "],
  ["lista: itens com ponto e vírgula", campo({ kind: "list", items: ["a", "b"], value: "ignorado" }), "a; b"],
  ["número: o valor", campo({ kind: "number", value: "72 kg" }), "72 kg"],
  ["resumo: o valor", campo({ kind: "summary", value: "" }), ""],
])("valorDoCampo: %s", (_caso, c, esperado) => {
  expect(valorDoCampo(c)).toBe(esperado);
});

test("grupos são sequências de seção igual; uma seção que volta abre outro grupo", () => {
  const campos = [
    campo({ label: "1", section: "Queixa" }),
    campo({ label: "2", section: "Queixa" }),
    campo({ label: "3", section: "" }),
    campo({ label: "4", section: "Sintomas" }),
    campo({ label: "5", section: "Queixa" }),
  ];
  expect(agruparCampos(campos).map((g) => [g.secao, g.campos.map((c) => c.indice)])).toEqual([
    ["Queixa", [0, 1]],
    ["", [2]],
    ["Sintomas", [3]],
    ["Queixa", [4]],
  ]);
});

test("contagem: campos cujo valor mostrado não é branco", () => {
  const campos = [
    campo({ value: "x" }),
    campo({ value: "  " }),
    campo({ kind: "list", items: [] }),
    campo({ kind: "list", items: ["a"] }),
  ];
  expect(contarPreenchidos(campos)).toBe(2);
});

test("a dica: as falas entre aspas, uma por linha; sem falas a dica do modelo; sem ela, o convite", () => {
  expect(dicaDoCampo(campo({ evidence: ["tenho dor", "há dois anos"], hint: "h" }))).toBe(
    "Dito na consulta:\n“tenho dor”\n“há dois anos”",
  );
  expect(dicaDoCampo(campo({ hint: "motivo da consulta" }))).toBe("motivo da consulta");
  expect(dicaDoCampo(campo({}))).toBe("Clique para escrever");
});
