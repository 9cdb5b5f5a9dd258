import { expect, test } from "vitest";

import {
  acrescentarAoCampo,
  adendosDe,
  contagemDeAtendimentos,
  escolherEvolucoes,
  formularioVazio,
  mesclarRascunho,
  partesDoSoap,
  partesParaImprimir,
  quandoDaEvolucao,
  quemAssina,
  SOAP_VAZIO,
} from "./soap";
import { entrada } from "./test_entries";

test.each([
  ["campo vazio: o acréscimo aparado, sozinho", "", "  novo \n", "novo"],
  ["campo só de brancos conta como vazio", " \n ", "novo", "novo"],
  ["campo que termina em quebra: sem ela, uma quebra, o acréscimo aparado", "antes\n", "  depois ", "antes\ndepois"],
  ["acréscimo em branco não mexe no campo", "  antes ", " \n ", "  antes "],
])("acrescentarAoCampo: %s", (_caso, campo, acrescimo, esperado) => {
  expect(acrescentarAoCampo(campo, acrescimo)).toBe(esperado);
});

test("o rascunho entra campo a campo; partes em branco deixam o campo como está", () => {
  const form = { subjective: "Queixa antiga\n", objective: "", assessment: "  fica  ", plan: "" };
  const rascunho = { subjective: "  dor nas pernas ", objective: "edema ++", assessment: "   ", plan: "" };
  expect(mesclarRascunho(form, rascunho)).toEqual({
    subjective: "Queixa antiga\ndor nas pernas",
    objective: "edema ++",
    assessment: "  fica  ",
    plan: "",
  });
});

test("formulário vazio: só brancos nos quatro campos", () => {
  expect(formularioVazio(SOAP_VAZIO)).toBe(true);
  expect(formularioVazio({ subjective: " \n", objective: "\t", assessment: "", plan: "  " })).toBe(true);
  expect(formularioVazio({ ...SOAP_VAZIO, plan: "retorno em 3 meses" })).toBe(false);
});

test.each([
  ["escrita no dia do atendimento: data e hora", "2026-03-10", "2026-03-10T14:05:09", "10/03/2026 14:05"],
  ["escrita com fração de segundo", "2026-03-10", "2026-03-10T09:07:39.693918889", "10/03/2026 09:07"],
  ["escrita depois: a data da escrita", "2026-03-10", "2026-03-12T08:00:00", "10/03/2026 (escrita em 12/03/2026)"],
])("quandoDaEvolucao: %s", (_caso, visitDate, writtenAt, esperado) => {
  expect(quandoDaEvolucao({ visitDate, writtenAt })).toBe(esperado);
});

test("quemAssina: sem registro, só o autor", () => {
  expect(quemAssina({ author: "Dra. Helena", authorRegistry: "CRM 1" })).toBe("Dra. Helena · CRM 1");
  expect(quemAssina({ author: "Dra. Helena", authorRegistry: "" })).toBe("Dra. Helena");
});

test("partesDoSoap: na ordem do SOAP, aparadas, sem as vazias", () => {
  const e = entrada("a", "2026-03-10", "2026-03-10T10:00:00", { plan: " meias ", subjective: "dor", objective: "  " });
  expect(partesDoSoap(e)).toEqual([
    { rotulo: "Subjetivo", texto: "dor" },
    { rotulo: "Conduta", texto: "meias" },
  ]);
});

test("partesParaImprimir: o adendo de uma caixa sai como escrito, sem rótulo; o resto, com os rótulos", () => {
  const casos: [string, Parameters<typeof entrada>[3], { rotulo: string | null; texto: string }[]][] = [
    ["adendo de uma caixa", { kind: "addendum", amends: "e", subjective: " onde se lê 3, leia-se 4 " }, [
      { rotulo: null, texto: "onde se lê 3, leia-se 4" },
    ]],
    ["adendo com duas partes", { kind: "addendum", amends: "e", subjective: "dor", plan: "meias" }, [
      { rotulo: "Subjetivo", texto: "dor" },
      { rotulo: "Conduta", texto: "meias" },
    ]],
    ["adendo só com a conduta", { kind: "addendum", amends: "e", plan: "meias" }, [{ rotulo: "Conduta", texto: "meias" }]],
    ["evolução só com o subjetivo", { subjective: "dor" }, [{ rotulo: "Subjetivo", texto: "dor" }]],
  ];
  for (const [caso, campos, esperado] of casos)
    expect(partesParaImprimir(entrada("a", "2026-03-10", "2026-03-10T10:00:00", campos)), caso).toEqual(esperado);
});

test("o período escolhe as evoluções pelo dia do atendimento; a contagem diz quantas ficaram de fora", () => {
  const dias = ["2026-05-01", "2026-04-01", "2026-03-01", "2026-02-01", "2026-01-01"];
  const entradas = [
    ...dias.map((d, i) => entrada(`e${i}`, d, `${d}T10:00:00`)),
    entrada("ad", "2026-03-01", "2026-03-02T10:00:00", { kind: "addendum", amends: "e2" }),
  ];
  const casos: [string, string, string[]][] = [
    ["", "", ["e0", "e1", "e2", "e3", "e4"]],
    ["2026-02-01", "2026-04-01", ["e1", "e2", "e3"]],
    ["2026-04-15", "", ["e0"]],
    ["", "2026-01-01", ["e4"]],
    ["2026-06-01", "", []],
  ];
  for (const [de, ate, ids] of casos) {
    const { todas, noPeriodo } = escolherEvolucoes(entradas, de, ate);
    expect(todas.length).toBe(5);
    expect(noPeriodo.map((e) => e.id)).toEqual(ids);
  }
  expect(contagemDeAtendimentos(3, 5)).toBe("3 atendimentos de 5");
  expect(contagemDeAtendimentos(1, 1)).toBe("1 atendimento");
  expect(contagemDeAtendimentos(1, 5)).toBe("1 atendimento de 5");
  expect(contagemDeAtendimentos(2, 2)).toBe("2 atendimentos");
});

test("adendos da evolução: o mais antigo primeiro, seja qual for a ordem do prontuário", () => {
  const entradas = [
    entrada("b2", "2026-03-10", "2026-03-12T09:00:00", { kind: "addendum", amends: "e" }),
    entrada("outro", "2026-03-10", "2026-03-11T09:00:00", { kind: "addendum", amends: "x" }),
    entrada("e", "2026-03-10", "2026-03-10T10:00:00"),
    entrada("b1", "2026-03-10", "2026-03-11T08:00:00", { kind: "addendum", amends: "e" }),
  ];
  expect(adendosDe(entradas, "e").map((e) => e.id)).toEqual(["b1", "b2"]);
});
