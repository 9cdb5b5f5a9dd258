import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";

import { TECLAS_IGNORADAS_AO_ABRIR_MS } from "../widgets/dialog_keys";
import { DialogoTrocaDePaciente } from "./DialogoTrocaDePaciente";

afterEach(() => vi.restoreAllMocks());

// The question with a clock of our own: `agora` is what performance.now()
// answers, moved by the test.
function abrir() {
  let agora = 1000;
  vi.spyOn(performance, "now").mockImplementation(() => agora);
  const respostas: string[] = [];
  render(
    <>
      <input aria-label="nome" />
      <DialogoTrocaDePaciente
        de="Maria Souza"
        para="Maria Sou"
        gravando={false}
        aoLimpar={() => respostas.push("limpar")}
        aoManter={() => respostas.push("manter")}
        aoVoltar={() => respostas.push("voltar")}
      />
    </>,
  );
  return { respostas, passar: (ms: number) => (agora += ms) };
}

const focado = () => document.activeElement?.textContent;
// A key as the browser sends it to what has the focus: down, press, up.
function teclar(key: string, alvo: Element = document.activeElement!) {
  const descida = fireEvent.keyDown(alvo, { key });
  fireEvent.keyPress(alvo, { key, charCode: key === "Enter" ? 13 : 32 });
  fireEvent.keyUp(alvo, { key });
  // The button's own activation, as the browser does it, unless prevented.
  if (descida && key === "Enter" && alvo instanceof HTMLButtonElement) act(() => alvo.click());
}

test("abre com o foco em Voltar; Enter e Espaço ao abrir não respondem, depois respondem o botão focado", () => {
  const { respostas, passar } = abrir();
  expect(focado()).toBe("Voltar para Maria Souza");
  expect(screen.getByRole("alertdialog", { name: "Trocou de paciente?" })).toBeTruthy();
  expect([...document.querySelectorAll("button")].map((b) => b.textContent)).toEqual([
    "Voltar para Maria Souza",
    "Manter: é a mesma pessoa, só corrigi o nome",
    "Limpar tudo",
  ]);
  teclar(" ");
  teclar("Enter");
  passar(TECLAS_IGNORADAS_AO_ABRIR_MS - 1);
  teclar("Enter");
  expect(respostas).toEqual([]);
  passar(1);
  teclar("Enter");
  expect(respostas).toEqual(["voltar"]);
});

test("Tab e Shift+Tab giram entre os botões da pergunta; Esc responde Voltar", () => {
  const { respostas } = abrir();
  const vistos: (string | null | undefined)[] = [];
  for (let i = 0; i < 3; i++) {
    fireEvent.keyDown(document.activeElement!, { key: "Tab" });
    vistos.push(focado());
  }
  expect(vistos).toEqual(["Manter: é a mesma pessoa, só corrigi o nome", "Limpar tudo", "Voltar para Maria Souza"]);
  fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey: true });
  expect(focado()).toBe("Limpar tudo");
  // From outside the question (only a script puts the focus there), Tab comes back in.
  act(() => screen.getByLabelText("nome").focus());
  fireEvent.keyDown(screen.getByLabelText("nome"), { key: "Tab" });
  expect(focado()).toBe("Voltar para Maria Souza");
  // Esc where the focus is outside is left to that field.
  act(() => screen.getByLabelText("nome").focus());
  fireEvent.keyDown(screen.getByLabelText("nome"), { key: "Escape" });
  expect(respostas).toEqual([]);
  act(() => screen.getAllByRole("button")[0].focus());
  fireEvent.keyDown(document.activeElement!, { key: "Escape" });
  expect(respostas).toEqual(["voltar"]);
});
