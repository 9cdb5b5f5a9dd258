import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { beforeEach, expect, test } from "vitest";

import type { PacienteDaLista } from "../bridge/types";
import { instalarJanelaFalsa } from "../test_support/fake_window";
import { paciente } from "../test_support/patients";
import { CampoDoPaciente } from "./CampoDoPaciente";

// The names the field settled, in order.
let assentados: string[] = [];
beforeEach(() => {
  assentados = [];
});

function Campo({ versao = 0, inicial = "" }: { versao?: number; inicial?: string }) {
  const [nome, setNome] = useState(inicial);
  return (
    <>
      <CampoDoPaciente
        nome={nome}
        aoMudar={setNome}
        versaoDaPasta={versao}
        aoAssentar={(n) => assentados.push(n)}
      />
      <p data-testid="fora">{nome}</p>
    </>
  );
}

const LISTA: PacienteDaLista[] = [
  paciente("Bom Açaí", { status: "upToDate", daysToDue: 90 }, { records: 1, lastVisit: "2024-03-05" }),
  paciente(
    "Açaí Um",
    { status: "overdue", daysToDue: -75, dueOn: "2024-01-10", intervalMonths: 6 },
    { records: 3, lastVisit: "2023-07-10" },
  ),
  paciente("Carla", { status: "dueSoon", daysToDue: 1, dueOn: "2024-04-01", intervalMonths: 3 }),
];

const sugestoes = () =>
  [...document.querySelectorAll(".sugestoes button")].map((b) =>
    [...b.children].map((c) => (c.className ? `${c.className}: ${c.textContent}` : c.textContent)).join(" | "),
  );

test("sugestões ao digitar, com registros, última consulta e retorno", async () => {
  instalarJanelaFalsa({ listar_pacientes: () => LISTA });
  render(<Campo />);
  const campo = screen.getByPlaceholderText("Nome do paciente");
  expect(document.activeElement).toBe(campo);
  expect(campo.getAttribute("autocomplete")).toBe("off");
  expect(screen.getByLabelText("Paciente")).toBe(campo);
  await act(async () => {});

  // Focused on mount but closed: its list would lie over the section bar.
  // ↓ opens it, the most urgent first.
  expect(document.querySelector(".sugestoes")).toBeNull();
  fireEvent.keyDown(campo, { key: "ArrowDown" });
  expect(sugestoes()).toEqual([
    "Açaí Um | 3 registros · 10/07/2023 | atrasado: retorno atrasado 3 meses",
    "Carla | sem registros | a-vencer: retorno em 1 dia",
    "Bom Açaí | 1 registro · 05/03/2024",
  ]);
  expect(document.querySelector(".sugestoes .atrasado")?.getAttribute("title")).toBe(
    "Prazo combinado: 10/01/2024 (a cada 6 meses)",
  );

  fireEvent.change(campo, { target: { value: "acai" } });
  expect(sugestoes().map((s) => s.split(" | ")[0])).toEqual(["Açaí Um", "Bom Açaí"]);
  fireEvent.click(screen.getByText("Bom Açaí"));
  expect(screen.getByTestId("fora").textContent).toBe("Bom Açaí");
  expect(document.querySelector(".sugestoes")).toBeNull();
  // The choice settles the name at once.
  expect(assentados).toEqual(["Bom Açaí"]);
});

test("um histórico não lido diz por quê, no lugar de registros e retorno", async () => {
  const motivo = "o arquivo /p/Ana/historico-quorlane.json é um atalho (link simbólico) para outro arquivo";
  instalarJanelaFalsa({
    listar_pacientes: () => [paciente("Ana", { status: "noVisits" }, { problem: motivo }), paciente("Bia")],
  });
  render(<Campo />);
  await act(async () => {});
  fireEvent.keyDown(screen.getByPlaceholderText("Nome do paciente"), { key: "ArrowDown" });
  expect(sugestoes()).toEqual(["Ana | atrasado: histórico não lido", "Bia | sem registros"]);
  expect(document.querySelector(".sugestoes .atrasado")?.getAttribute("title")).toBe(motivo);
});

test("Esc e um clique fora fecham; focar não abre, digitar abre", async () => {
  instalarJanelaFalsa({ listar_pacientes: () => LISTA });
  render(<Campo />);
  await act(async () => {});
  const campo = screen.getByPlaceholderText("Nome do paciente");
  fireEvent.change(campo, { target: { value: "a" } });
  expect(document.querySelector(".sugestoes")).toBeTruthy();
  fireEvent.keyDown(campo, { key: "Escape" });
  expect(document.querySelector(".sugestoes")).toBeNull();
  fireEvent.change(campo, { target: { value: "bom" } });
  expect(sugestoes()).toHaveLength(1);
  fireEvent.mouseDown(document.querySelector(".sugestoes")!);
  expect(document.querySelector(".sugestoes")).toBeTruthy();
  fireEvent.mouseDown(screen.getByTestId("fora"));
  expect(document.querySelector(".sugestoes")).toBeNull();
  fireEvent.focus(campo);
  expect(document.querySelector(".sugestoes")).toBeNull();
  fireEvent.change(campo, { target: { value: "bo" } });
  expect(sugestoes()).toHaveLength(1);
});

test("a grafia que já está no prontuário aparece com a lista fechada e troca o nome", async () => {
  instalarJanelaFalsa({ listar_pacientes: () => LISTA });
  render(<Campo inicial="acai  um" />);
  await act(async () => {});
  const campo = screen.getByPlaceholderText("Nome do paciente");
  fireEvent.keyDown(campo, { key: "ArrowDown" });
  expect(document.querySelector(".sugestao-nome")).toBeNull(); // the list is open
  fireEvent.keyDown(campo, { key: "Escape" });
  const dica = document.querySelector<HTMLButtonElement>(".sugestao-nome")!;
  expect(dica.textContent).toBe("Já existe “Açaí Um”. Usar esse nome?");
  expect(dica.title).toBe("Usar a grafia que já está no prontuário evita dividir o histórico em dois nomes.");
  fireEvent.click(dica);
  expect(screen.getByTestId("fora").textContent).toBe("Açaí Um");
  expect(document.querySelector(".sugestao-nome")).toBeNull();
  expect(assentados).toEqual(["Açaí Um"]);
});

test("a lista é pedida de novo quando a versão da pasta muda; uma falha mantém a anterior", async () => {
  let falhar = false;
  const { chamadas } = instalarJanelaFalsa({
    listar_pacientes: () => {
      if (falhar) throw "falhou";
      return LISTA;
    },
  });
  const { rerender } = render(<Campo versao={0} />);
  await act(async () => {});
  rerender(<Campo versao={0} />);
  falhar = true;
  rerender(<Campo versao={1} />);
  await act(async () => {});
  expect(chamadas.map((c) => c.nome)).toEqual(["listar_pacientes", "listar_pacientes"]);
  fireEvent.keyDown(screen.getByPlaceholderText("Nome do paciente"), { key: "ArrowDown" });
  expect(sugestoes()).toHaveLength(3);
});

test("↓ e ↑ marcam uma sugestão e Enter leva a marcada; sem marca, Enter deixa o nome digitado", async () => {
  instalarJanelaFalsa({
    listar_pacientes: () => [paciente("Roberto Alves"), paciente("Robson Dias"), paciente("Rosa Lima")],
  });
  render(<Campo />);
  await act(async () => {});
  const campo = screen.getByPlaceholderText("Nome do paciente");
  const marcada = () => document.querySelector(".sugestoes .marcada > span")?.textContent ?? null;
  const tecla = (key: string, extra = {}) => fireEvent.keyDown(campo, { key, ...extra });

  fireEvent.change(campo, { target: { value: "Rob" } });
  expect(tecla("Enter")).toBe(true); // nothing marked: the typed name stays, the key goes on
  expect(screen.getByTestId("fora").textContent).toBe("Rob");
  expect(marcada()).toBeNull();
  expect(campo.getAttribute("aria-activedescendant")).toBeNull();
  // Enter closes the list and settles the name as typed.
  expect(document.querySelector(".sugestoes")).toBeNull();
  expect(assentados).toEqual(["Rob"]);
  fireEvent.change(campo, { target: { value: "Rob" } });

  const vistas: (string | null)[] = [];
  for (const k of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp"]) {
    expect(tecla(k)).toBe(false); // the caret stays where it is
    vistas.push(marcada());
  }
  expect(vistas).toEqual(["Roberto Alves", "Robson Dias", "Robson Dias", "Roberto Alves"]);
  const ativa = document.getElementById(campo.getAttribute("aria-activedescendant")!);
  expect([ativa?.getAttribute("role"), ativa?.getAttribute("aria-selected")]).toEqual(["option", "true"]);
  // Ctrl+↓ is the window's: the mark does not move.
  expect(tecla("ArrowDown", { ctrlKey: true })).toBe(true);
  expect(marcada()).toBe("Roberto Alves");
  expect(tecla("Enter")).toBe(false);
  expect(screen.getByTestId("fora").textContent).toBe("Roberto Alves");
  expect(document.querySelector(".sugestoes")).toBeNull();
  expect(assentados).toEqual(["Rob", "Roberto Alves"]);

  // A new letter leaves nothing marked; ↑ above the first goes back to the typing.
  fireEvent.change(campo, { target: { value: "Ro" } });
  expect(marcada()).toBeNull();
  tecla("ArrowDown");
  tecla("ArrowUp");
  expect(marcada()).toBeNull();
  tecla("Enter");
  expect(screen.getByTestId("fora").textContent).toBe("Ro");
  // Esc closes the list; ↓ opens it again on its first suggestion.
  tecla("Escape");
  expect(document.querySelector(".sugestoes")).toBeNull();
  tecla("ArrowDown");
  expect(marcada()).toBe("Roberto Alves");
  tecla("Escape");
  tecla("Enter");
  expect(screen.getByTestId("fora").textContent).toBe("Ro");
});

test("o foco que sai do campo e da lista leva a lista junto e assenta o nome; para a lista, para uma pergunta ou a ajuda, não assenta", async () => {
  instalarJanelaFalsa({ listar_pacientes: () => LISTA });
  render(
    <>
      <Campo />
      <button type="button">Cintura</button>
      <div role="alertdialog">
        <button type="button">Voltar</button>
      </div>
    </>,
  );
  await act(async () => {});
  const campo = screen.getByPlaceholderText("Nome do paciente");
  const abrir = () => fireEvent.keyDown(campo, { key: "ArrowDown" });
  abrir();
  const primeira = document.querySelector<HTMLButtonElement>(".sugestoes button")!;
  fireEvent.blur(campo, { relatedTarget: primeira });
  expect(document.querySelector(".sugestoes")).toBeTruthy();
  fireEvent.blur(campo, { relatedTarget: screen.getByText("Voltar") });
  expect(document.querySelector(".sugestoes")).toBeNull();
  expect(assentados).toEqual([]);
  // From a suggestion reached with Tab, out of the list, the same.
  abrir();
  const segunda = document.querySelectorAll<HTMLButtonElement>(".sugestoes button")[1];
  fireEvent.blur(campo, { relatedTarget: segunda });
  fireEvent.blur(segunda, { relatedTarget: screen.getByText("Cintura") });
  expect(document.querySelector(".sugestoes")).toBeNull();
  expect(assentados).toEqual([""]);
  fireEvent.change(campo, { target: { value: "Carla" } });
  fireEvent.blur(campo, { relatedTarget: null });
  expect(assentados).toEqual(["", "Carla"]);
});

test("Tab com a lista aberta assenta o nome digitado na hora; a sugestão marcada não é escolhida; Tab nunca entra na lista", async () => {
  instalarJanelaFalsa({ listar_pacientes: () => LISTA });
  render(<Campo />);
  const campo = screen.getByPlaceholderText("Nome do paciente");
  await act(async () => {});
  fireEvent.change(campo, { target: { value: "Carl" } });
  expect(sugestoes().map((s) => s.split(" | ")[0])).toEqual(["Carla"]);
  // The suggestions are out of the Tab order: only their own keys or a click take one.
  expect([...document.querySelectorAll(".sugestoes button")].map((b) => b.getAttribute("tabindex"))).toEqual(["-1"]);
  fireEvent.keyDown(campo, { key: "Tab" });
  expect(assentados).toEqual(["Carl"]);
  expect(document.querySelector(".sugestoes")).toBeNull();
  expect(screen.getByTestId("fora").textContent).toBe("Carl");

  // Marked with ↓, Tab still settles the name as typed, in every form the window gives Tab.
  for (const tab of [{ key: "Tab" }, { key: "Tab", shiftKey: true }, { key: "Unidentified", code: "Tab", keyCode: 9 }]) {
    assentados = [];
    fireEvent.change(campo, { target: { value: "Bom" } });
    fireEvent.keyDown(campo, { key: "ArrowDown" });
    expect(document.querySelector(".sugestoes button.marcada")?.textContent?.startsWith("Bom Açaí")).toBe(true);
    fireEvent.keyDown(campo, tab);
    expect(assentados).toEqual(["Bom"]);
    expect(screen.getByTestId("fora").textContent).toBe("Bom");
    expect(document.querySelector(".sugestoes")).toBeNull();
  }
});

test("o prazo de cada sugestão diz o retorno que conta: o da conduta como escrito, um mês no singular", async () => {
  instalarJanelaFalsa({
    listar_pacientes: () => [
      paciente("Dora", { status: "dueSoon", daysToDue: 3, dueOn: "2027-02-22", intervalMonths: 0, planReturn: "8 semanas" }),
      paciente("Elsa", { status: "overdue", daysToDue: -2, dueOn: "2027-02-17", intervalMonths: 1 }),
    ],
  });
  render(<Campo />);
  await act(async () => {});
  fireEvent.keyDown(screen.getByPlaceholderText("Nome do paciente"), { key: "ArrowDown" });
  expect([...document.querySelectorAll(".sugestoes button small[title]")].map((s) => s.getAttribute("title"))).toEqual([
    "Prazo combinado: 17/02/2027 (a cada 1 mês)",
    "Prazo combinado: 22/02/2027 (8 semanas, como na conduta)",
  ]);
});
