import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { expect, test } from "vitest";

import { instalarJanelaFalsa } from "../../test_support/fake_window";
import { SecaoDeImc } from "./SecaoDeImc";

const PADRAO = {
  bmi: 24.221453287197235,
  category: "normal",
  target: { referenceKg: 63.58, differenceKg: 6.42, advice: "maintain" },
  devineKg: 61.437,
  robinsonKg: 60.7795,
};
const VAZIO = { bmi: null, category: null, target: null, devineKg: null, robinsonKg: null };

const linhas = () =>
  [...document.querySelectorAll(".linha-laudo")].map((l) => [...l.children].map((c) => c.textContent));

test("os valores de partida e as linhas do laudo", async () => {
  const { chamadas } = instalarJanelaFalsa({
    avaliar_imc: ({ pesoKg }) => (pesoKg === 70 ? PADRAO : VAZIO),
  });
  render(<SecaoDeImc sexo="female" />);
  await waitFor(() =>
    expect(linhas()).toEqual([
      ["IMC", "24,2 kg/m²", "Peso normal"],
      ["Peso de referência", "63,6 kg", "Lemmens (IMC 22) · diferença de 6,4 kg · orientação: manter o peso"],
      ["Outras fórmulas", "61,4 kg", "Devine · Robinson 60,8 kg"],
    ]),
  );
  expect((document.querySelector(".linha-laudo .valor span") as HTMLElement).style.color).toBe("rgb(47, 143, 91)");
  expect(chamadas.find((c) => c.nome === "avaliar_imc")?.argumentos).toEqual({ pesoKg: 70, alturaCm: 170, sexo: "female" });
  expect(document.querySelector("svg circle.ponto")).toBeTruthy();

  // Not a number: sent as 0, the lines go, the field says why.
  fireEvent.change(screen.getByLabelText(/^Peso/), { target: { value: "abc" } });
  await waitFor(() => expect(linhas()).toEqual([]));
  expect(chamadas.at(-1)?.argumentos).toEqual({ pesoKg: 0, alturaCm: 170, sexo: "female" });
  expect(screen.getByText("não é um número")).toBeTruthy();
  expect(document.querySelector("svg circle.ponto")).toBeNull();
});

test("sem o sexo da paciente, Devine e Robinson dizem que dependem dele", async () => {
  instalarJanelaFalsa({ avaliar_imc: () => PADRAO });
  render(<SecaoDeImc sexo={null} />);
  await waitFor(() =>
    expect(linhas()[2]).toEqual(["Outras fórmulas", "—", "Devine e Robinson dependem do sexo: escolha Feminino ou Masculino no topo"]),
  );
  expect(linhas()[0]).toEqual(["IMC", "24,2 kg/m²", "Peso normal"]);
});

test("uma falha mostra o texto e mantém a última resposta", async () => {
  instalarJanelaFalsa({
    avaliar_imc: ({ alturaCm }) => {
      if (alturaCm === 17) throw "altura inválida";
      return PADRAO;
    },
  });
  render(<SecaoDeImc sexo="male" />);
  await waitFor(() => expect(linhas()).toHaveLength(3));
  fireEvent.change(screen.getByLabelText(/^Altura/), { target: { value: "17" } });
  expect((await screen.findByText("altura inválida")).className).toBe("avisos");
  expect(linhas()).toHaveLength(3);
});
