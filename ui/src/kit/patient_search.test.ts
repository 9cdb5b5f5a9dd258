import { describe, expect, test } from "vitest";

import type { RetornoDoPaciente } from "../bridge/types";
import { paciente } from "../test_support/patients";
import { chaveDeBusca, chaveDoPaciente, grafiaExistente, porUrgencia, sugerirPacientes, textoDoRetorno } from "./patient_search";

const nomes = (lista: { name: string }[]) => lista.map((p) => p.name);

describe("chaveDeBusca", () => {
  test.each([
    ["  Açaí   Um ", "acai um"],
    ["JOSÉ\tda  Conceição", "jose da conceicao"],
    ["Zoë", "zoe"],
    ["", ""],
  ])("%j → %j", (texto, chave) => {
    expect(chaveDeBusca(texto)).toBe(chave);
  });
});

describe("chaveDoPaciente: o paciente que o nome digitado encontra", () => {
  test.each([
    ["Maria Souza", "maria souza"],
    ["  MARIA   souza ", "maria souza"], // blanks and case: the same folder
    ["Joana Três", "joana tres"], // accents dropped, as in the folder's name
    ["Ana/Lima", "ana lima"], // a character no folder name holds reads as a blank
    ['Ana:Lima*?"<>|\\x', "ana lima x"],
    ["Ana\u0007Lima", "ana lima"], // a control character too
    ["Ana\u00a0Lima", "ana lima"], // a no-break space is a blank
    ["///", ""], // no patient at all
    ["", ""],
  ])("%j → %j", (nome, chave) => {
    expect(chaveDoPaciente(nome)).toBe(chave);
  });
});

describe("sugestões", () => {
  test("acai sugere Açaí Um antes de Bom Açaí; quem só contém vem depois, na ordem da lista", () => {
    const lista = [paciente("Bom Açaí"), paciente("Carla"), paciente("Açaí Um"), paciente("Acaiaca")];
    expect(nomes(sugerirPacientes(lista, "acai"))).toEqual(["Açaí Um", "Acaiaca", "Bom Açaí"]);
    expect(nomes(sugerirPacientes(lista, "  ACAÍ  um"))).toEqual(["Açaí Um"]);
    expect(sugerirPacientes(lista, "zzz")).toEqual([]);
  });

  test("com o campo vazio, os mais atrasados primeiro e no máximo oito", () => {
    const lista = [
      paciente("Em dia", { status: "upToDate", daysToDue: 100 }),
      paciente("Vence em 10", { status: "dueSoon", daysToDue: 10 }),
      paciente("Atrasada 200", { status: "overdue", daysToDue: -200 }),
      paciente("Sem consulta"),
      paciente("Vence hoje", { status: "dueSoon", daysToDue: null }), // missing counts as 0
      paciente("Atrasada 3", { status: "overdue", daysToDue: -3 }),
      ...["F", "G", "H", "I"].map((n) => paciente(n)),
    ];
    expect(nomes(porUrgencia(lista).slice(0, 6))).toEqual([
      "Atrasada 200",
      "Atrasada 3",
      "Vence hoje",
      "Vence em 10",
      "Em dia",
      "Sem consulta",
    ]);
    expect(nomes(sugerirPacientes(lista, "  "))).toHaveLength(8);
    expect(nomes(sugerirPacientes(lista, ""))[0]).toBe("Atrasada 200");
  });

  test("a grafia que já está no prontuário", () => {
    const lista = [paciente("Maria José"), paciente("Ana")];
    expect(grafiaExistente(lista, "maria  jose")).toBe("Maria José");
    expect(grafiaExistente(lista, "Maria José")).toBeNull();
    expect(grafiaExistente(lista, "Mari")).toBeNull();
    expect(grafiaExistente(lista, "  ")).toBeNull();
  });
});

describe("textoDoRetorno", () => {
  const r = (status: RetornoDoPaciente["status"], daysToDue: number | null): RetornoDoPaciente => ({
    intervalMonths: 6,
    lastVisit: null,
    dueOn: null,
    daysToDue,
    status,
  });
  test.each([
    [r("overdue", -1), "retorno atrasado 1 dia"],
    [r("overdue", -59), "retorno atrasado 59 dias"],
    [r("overdue", -60), "retorno atrasado 2 meses"],
    [r("overdue", -104), "retorno atrasado 3 meses"],
    [r("overdue", -105), "retorno atrasado 4 meses"], // round(3.5)
    [r("dueSoon", 0), "retorno hoje"],
    [r("dueSoon", null), "retorno hoje"],
    [r("dueSoon", 1), "retorno em 1 dia"],
    [r("dueSoon", 30), "retorno em 30 dias"],
    [r("upToDate", 31), null],
    [r("off", null), null],
    [r("noVisits", null), null],
  ])("%j → %j", (retorno, texto) => {
    expect(textoDoRetorno(retorno)).toBe(texto);
  });
});
