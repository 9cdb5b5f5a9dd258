import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { expect, test } from "vitest";

import { instalarJanelaFalsa } from "../test_support/fake_window";
import { CampoDaTabela, CampoNumerico } from "./CampoNumerico";

const faixas = () => [{ key: "weightKg", unit: "kg", min: 20, max: 250 }];

function Peso({ inicial, texto }: { inicial: string; texto?: boolean }) {
  const [valor, setValor] = useState(inicial);
  return (
    <CampoNumerico rotulo="Peso" unidade="kg" valor={valor} aoMudar={setValor} medida="weightKg" dica="Da balança" texto={texto} />
  );
}

test("um valor fora da faixa é marcado com a mensagem, mas passa adiante como digitado", async () => {
  const { chamadas } = instalarJanelaFalsa({ faixas_das_medidas: faixas, glossario: () => [] });
  render(
    <>
      <Peso inicial="300" />
      <Peso inicial="70" />
    </>,
  );
  const [campo, outro] = screen.getAllByRole("textbox");
  expect(campo.getAttribute("inputmode")).toBe("decimal");
  await act(async () => {});
  expect(campo.className).toBe("invalido");
  expect(campo.getAttribute("aria-invalid")).toBe("true");
  expect(screen.getByText("fora do esperado (20 a 250 kg)").className).toBe("erro-campo");
  expect(outro.className).toBe("");
  expect(chamadas.filter((c) => c.nome === "faixas_das_medidas")).toHaveLength(1);

  fireEvent.change(campo, { target: { value: "7O" } });
  expect((campo as HTMLInputElement).value).toBe("7O");
  expect(screen.getByText("não é um número")).toBeTruthy();
  fireEvent.change(campo, { target: { value: "" } });
  expect(campo.getAttribute("aria-invalid")).toBeNull();
  expect(document.querySelector(".erro-campo")).toBeNull();

  // The label names the input and carries the unit and the tooltip.
  const rotulado = screen.getAllByLabelText(/^Peso/)[0];
  expect(rotulado).toBe(campo);
  expect(campo.closest("label")?.title).toBe("Da balança");
  expect(campo.closest("label")?.querySelector("small")?.textContent).toBe("(kg)");
});

test("texto livre não é conferido e usa o teclado de texto", async () => {
  instalarJanelaFalsa({ faixas_das_medidas: faixas });
  render(<Peso inicial="abc" texto />);
  await act(async () => {});
  const campo = screen.getByRole("textbox");
  expect(campo.getAttribute("inputmode")).toBe("text");
  expect(campo.className).toBe("");
});

test("na tabela a mensagem vira a dica do campo", async () => {
  instalarJanelaFalsa({ faixas_das_medidas: faixas });
  const { rerender } = render(<CampoDaTabela valor="1000" aoMudar={() => {}} medida="weightKg" dica="Peso em kg" />);
  await act(async () => {});
  const campo = screen.getByRole("textbox");
  expect(campo.title).toBe("fora do esperado (20 a 250 kg)");
  rerender(<CampoDaTabela valor="80" aoMudar={() => {}} medida="weightKg" dica="Peso em kg" />);
  expect(campo.title).toBe("Peso em kg");
});

test("o valor inicial do campo é selecionado inteiro ao ganhar o foco; o que já foi digitado, não", async () => {
  instalarJanelaFalsa({ faixas_das_medidas: faixas, glossario: () => [] });
  function Comprimento() {
    const [valor, setValor] = useState("100");
    return <CampoNumerico rotulo="Comprimento" unidade="cm" valor={valor} aoMudar={setValor} inicial="100" />;
  }
  render(<Comprimento />);
  const campo = screen.getByRole("textbox") as HTMLInputElement;
  await act(async () => campo.focus());
  expect([campo.selectionStart, campo.selectionEnd]).toEqual([0, 3]);
  campo.blur();
  fireEvent.change(campo, { target: { value: "85" } });
  campo.setSelectionRange(2, 2);
  await act(async () => campo.focus());
  expect([campo.selectionStart, campo.selectionEnd]).toEqual([2, 2]);
});
