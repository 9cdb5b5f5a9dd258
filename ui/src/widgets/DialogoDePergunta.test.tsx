import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, test, vi } from "vitest";

import { depoisDeHoje } from "../kit/dates";
import { usePergunta } from "./DialogoDePergunta";

describe("dia depois de hoje", () => {
  test.each([
    ["2027-12-18", true], // the slip of the year
    ["2026-12-19", true],
    ["2026-12-18", false], // today itself
    ["2025-12-18", false],
    ["10000-01-01", true], // a year of five digits still lies ahead
    ["", false], // an empty field stores today
    ["2027-1-1", false],
    ["2027-12-18T09:00:00", false],
  ])("depoisDeHoje(%j) com hoje 18/12/2026 = %j", (dia, esperado) => {
    expect(depoisDeHoje(dia, "2026-12-18")).toBe(esperado);
  });
});

// Today is 18/12/2026 for the page; only the date is faked, so React and
// the promises run as they do.
function hojeEm18DeDezembro() {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 11, 18, 23, 30, 0));
}

// A section that stores a record on `dia` once the question allows it.
function Guardar({ dia, chave = "Ana", respostas }: { dia: string; chave?: string; respostas: boolean[] }) {
  const p = usePergunta(chave);
  return (
    <>
      <button
        type="button"
        onClick={() => void p.confirmarDia(dia, "O questionário Evorix", "Data").then((r) => respostas.push(r))}
      >
        Guardar no histórico
      </button>
      {p.dialogo}
    </>
  );
}

const dialogo = () => document.querySelector<HTMLElement>("[role=alertdialog]");
const guardar = () => act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
const responder = (rotulo: string) => act(async () => fireEvent.click(screen.getByText(rotulo)));

describe("a pergunta antes de guardar com data futura", () => {
  test.each(["2026-12-18", "2025-06-02", ""])("%j não é depois de hoje: guarda sem perguntar", async (dia) => {
    hojeEm18DeDezembro();
    const respostas: boolean[] = [];
    render(<Guardar dia={dia} respostas={respostas} />);
    await guardar();
    expect([respostas, dialogo()]).toEqual([[true], null]);
  });

  test("um ano a mais: a pergunta nomeia o dia e hoje, o foco fica em Cancelar, que não guarda", async () => {
    hojeEm18DeDezembro();
    const respostas: boolean[] = [];
    render(<Guardar dia="2027-12-18" respostas={respostas} />);
    await guardar();
    const d = dialogo()!;
    expect(d.parentElement?.className).toBe("cortina");
    expect(d.querySelector("h2")?.textContent).toBe("Guardar com data depois de hoje?");
    expect(d.querySelector("p")?.textContent).toBe(
      "O questionário Evorix está com a data de 18/12/2027, depois de hoje (18/12/2026).",
    );
    expect(d.querySelector("strong")?.textContent).toBe("18/12/2027");
    expect(d.querySelector("p.nota")?.textContent).toBe(
      "Guardado com essa data, o registro conta como a consulta mais recente: nos Retornos, no Laudo da consulta e " +
        "nas comparações. Se a data está errada, cancele e corrija o campo “Data”.",
    );
    expect([...d.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Guardar com 18/12/2027", "Cancelar"]);
    expect(document.activeElement?.textContent).toBe("Cancelar");
    expect(respostas).toEqual([]);

    await responder("Cancelar");
    expect([respostas, dialogo()]).toEqual([[false], null]);

    await guardar();
    await responder("Guardar com 18/12/2027");
    expect([respostas, dialogo()]).toEqual([[false, true], null]);
  });

  test("Esc, outro paciente ou a seção fechada respondem não", async () => {
    hojeEm18DeDezembro();
    const respostas: boolean[] = [];
    const tela = render(<Guardar dia="2027-12-18" respostas={respostas} />);
    await guardar();
    await act(async () => fireEvent.keyDown(window, { key: "Escape" }));
    expect([respostas, dialogo()]).toEqual([[false], null]);

    await guardar();
    tela.rerender(<Guardar dia="2027-12-18" chave="Bruna" respostas={respostas} />);
    await act(async () => {});
    expect([respostas, dialogo()]).toEqual([[false, false], null]);

    await guardar();
    tela.unmount();
    await act(async () => {});
    expect([respostas, dialogo()]).toEqual([[false, false, false], null]);
  });

  test("uma segunda pergunta responde não à primeira", async () => {
    hojeEm18DeDezembro();
    const respostas: boolean[] = [];
    render(<Guardar dia="2027-12-18" respostas={respostas} />);
    await guardar();
    await guardar();
    expect(respostas).toEqual([false]);
    expect(document.querySelectorAll("[role=alertdialog]")).toHaveLength(1);
    await responder("Guardar com 18/12/2027");
    expect(respostas).toEqual([false, true]);
  });
});

describe("o foco depois da pergunta", () => {
  test.each([
    ["Cancelar", () => responder("Cancelar")],
    ["Esc", () => act(async () => fireEvent.keyDown(document.activeElement!, { key: "Escape" }))],
    ["o botão que segue", () => responder("Guardar com 18/12/2027")],
  ])("fechada por %s, volta ao botão apertado", async (_como, fechar) => {
    hojeEm18DeDezembro();
    const respostas: boolean[] = [];
    render(<Guardar dia="2027-12-18" respostas={respostas} />);
    const botao = screen.getByText("Guardar no histórico");
    botao.focus();
    await guardar();
    expect(document.activeElement?.textContent).toBe("Cancelar");
    await fechar();
    await act(async () => {});
    expect(dialogo()).toBeNull();
    expect(document.activeElement).toBe(botao);
  });

  test("o foco que a resposta pôs em outro lugar fica lá", async () => {
    hojeEm18DeDezembro();
    function ComCampo() {
      const p = usePergunta("Ana");
      return (
        <>
          <input aria-label="nome" />
          <button
            type="button"
            onClick={() =>
              void p.confirmarDia("2027-12-18", "A evolução", "Data").then(() => screen.getByLabelText("nome").focus())
            }
          >
            Guardar no histórico
          </button>
          {p.dialogo}
        </>
      );
    }
    render(<ComCampo />);
    screen.getByText("Guardar no histórico").focus();
    await guardar();
    await responder("Cancelar");
    await act(async () => {});
    expect(document.activeElement).toBe(screen.getByLabelText("nome"));
  });
});
