import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { expect, test } from "vitest";

import { instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { SecaoDeImc } from "./SecaoDeImc";

const PADRAO = {
  bmi: 24.221453287197235,
  category: "normal",
  target: { referenceKg: 63.58, differenceKg: 6.42, advice: "maintain" },
  devineKg: 61.437,
  robinsonKg: 60.7795,
};

const linhas = () =>
  [...document.querySelectorAll(".linha-laudo")].map((l) => [...l.children].map((c) => c.textContent));
const campo = (rotulo: RegExp) => screen.getByLabelText<HTMLInputElement>(rotulo);
const digitar = (rotulo: RegExp, valor: string) => fireEvent.change(campo(rotulo), { target: { value: valor } });
const semHistorico: Responder = () => ({ records: [] });

test("sem pesagem os campos começam vazios e nada é calculado; digitados, as linhas do laudo", async () => {
  const { chamadas } = instalarJanelaFalsa({ ler_historico: semHistorico, avaliar_imc: () => PADRAO });
  render(<SecaoDeImc sexo="female" nome="Ana" />);
  await waitFor(() => expect(chamadas.some((c) => c.nome === "ler_historico")).toBe(true));
  expect([campo(/^Peso/).value, campo(/^Altura/).value]).toEqual(["", ""]);
  expect(screen.getByText("Informe o peso e a altura.")).toBeTruthy();
  expect(document.querySelector(".origem-campo")).toBeNull();
  expect(chamadas.filter((c) => c.nome === "avaliar_imc")).toEqual([]);
  expect(document.querySelector("svg circle.ponto")).toBeNull();

  digitar(/^Peso/, "70");
  digitar(/^Altura/, "170");
  await waitFor(() =>
    expect(linhas()).toEqual([
      ["IMC", "24,2 kg/m²", "Peso normal"],
      ["Peso de referência", "63,6 kg", "Lemmens (IMC 22) · diferença de 6,4 kg · orientação: manter o peso"],
      ["Outras fórmulas", "61,4 kg", "Devine · Robinson 60,8 kg"],
    ]),
  );
  expect((document.querySelector(".linha-laudo .valor span") as HTMLElement).style.color).toBe("rgb(47, 143, 91)");
  expect(chamadas.filter((c) => c.nome === "avaliar_imc").map((c) => c.argumentos)).toEqual([
    { pesoKg: 70, alturaCm: 170, sexo: "female" },
  ]);
  expect(document.querySelector("svg circle.ponto")).toBeTruthy();

  // Not a number: nothing computed, the lines go, the field says why.
  digitar(/^Peso/, "abc");
  await waitFor(() => expect(linhas()).toEqual([]));
  expect(chamadas.filter((c) => c.nome === "avaliar_imc")).toHaveLength(1);
  expect(screen.getByText("não é um número")).toBeTruthy();
  expect(document.querySelector("svg circle.ponto")).toBeNull();
});

test("com pesagem, peso e altura da mais nova, ditos ao lado; o digitado toma o lugar", async () => {
  const { chamadas } = instalarJanelaFalsa({
    ler_historico: () => ({
      records: [
        { measuredAt: "2026-03-12T10:00:00", measurement: null },
        { measuredAt: "2026-03-10T08:30:00", measurement: { weightKg: 90.1, heightCm: 175 } },
        { measuredAt: "2025-03-10T08:30:00", measurement: { weightKg: 95, heightCm: 175 } },
      ],
    }),
    avaliar_imc: () => PADRAO,
  });
  render(<SecaoDeImc sexo="male" nome="Roberto" />);
  await waitFor(() => expect(campo(/^Peso/).value).toBe("90,1"));
  expect(campo(/^Altura/).value).toBe("175");
  expect([...document.querySelectorAll(".origem-campo")].map((o) => o.textContent)).toEqual([
    "da pesagem de 10/03/2026",
    "da pesagem de 10/03/2026",
  ]);
  await waitFor(() =>
    expect(chamadas.filter((c) => c.nome === "avaliar_imc").at(-1)?.argumentos).toEqual({
      pesoKg: 90.1,
      alturaCm: 175,
      sexo: "male",
    }),
  );
  digitar(/^Peso/, "88");
  expect(document.querySelectorAll(".origem-campo")).toHaveLength(1);
  // Emptied by hand, it stays empty: nothing is computed.
  digitar(/^Peso/, "");
  expect(campo(/^Peso/).value).toBe("");
  expect(screen.getByText("Informe o peso e a altura.")).toBeTruthy();
});

test("sem o sexo da paciente, Devine e Robinson dizem que dependem dele", async () => {
  instalarJanelaFalsa({ ler_historico: semHistorico, avaliar_imc: () => PADRAO });
  render(<SecaoDeImc sexo={null} />);
  digitar(/^Peso/, "70");
  digitar(/^Altura/, "170");
  await waitFor(() =>
    expect(linhas()[2]).toEqual(["Outras fórmulas", "—", "Devine e Robinson dependem do sexo: escolha Feminino ou Masculino no topo"]),
  );
  expect(linhas()[0]).toEqual(["IMC", "24,2 kg/m²", "Peso normal"]);
});

test("uma falha mostra o texto e mantém a última resposta", async () => {
  instalarJanelaFalsa({
    ler_historico: semHistorico,
    avaliar_imc: ({ alturaCm }) => {
      if (alturaCm === 17) throw "altura inválida";
      return PADRAO;
    },
  });
  render(<SecaoDeImc sexo="male" />);
  digitar(/^Peso/, "70");
  digitar(/^Altura/, "170");
  await waitFor(() => expect(linhas()).toHaveLength(3));
  digitar(/^Altura/, "17");
  expect((await screen.findByText("altura inválida")).className).toBe("avisos");
  expect(linhas()).toHaveLength(3);
});
