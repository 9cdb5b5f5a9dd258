import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, test } from "vitest";

import type { ReportHeader } from "../bridge/types";
import { instalarJanelaFalsa } from "../test_support/fake_window";
import { Aviso } from "./Aviso";
import { CampoNumerico } from "./CampoNumerico";
import { CabecalhoDoLaudo } from "./CabecalhoDoLaudo";
import { LinhaDoLaudo } from "./LinhaDoLaudo";
import { Painel } from "./Painel";

const vazio: ReportHeader = { clinician: "", credential: "", clinic: "", address: "", contact: "", logoPath: null };

describe("cabeçalho do laudo", () => {
  test("nada quando tudo está em branco", () => {
    const { container } = render(<CabecalhoDoLaudo cabecalho={{ ...vazio, clinic: "  ", contact: "\t" }} />);
    expect(container.innerHTML).toBe("");
  });

  test("logo, clínica em negrito, médico · registro, endereço e contato em linhas", () => {
    const { container } = render(
      <CabecalhoDoLaudo
        cabecalho={{
          clinician: "Dra. Helena",
          credential: "CRM 1",
          clinic: "Clínica",
          address: " ",
          contact: "(11) 5555",
          logoPath: "/p/logo 1.png",
        }}
      />,
    );
    const bloco = container.querySelector(".cabecalho-laudo")!;
    expect(bloco.querySelector("img")?.getAttribute("src")).toBe("appimg://localhost/p/logo%201.png");
    expect(bloco.querySelector("img")?.getAttribute("alt")).toBe("");
    expect([...bloco.querySelectorAll(":scope > div > *")].map((e) => [e.tagName, e.textContent])).toEqual([
      ["STRONG", "Clínica"],
      ["SPAN", "Dra. Helena · CRM 1"],
      ["SPAN", "(11) 5555"],
    ]);
  });

  test("só o logo já é um cabeçalho; médico sem registro não leva o ponto", () => {
    const { container, rerender } = render(<CabecalhoDoLaudo cabecalho={{ ...vazio, logoPath: "/l.png" }} />);
    expect(container.querySelector(".cabecalho-laudo img")).toBeTruthy();
    rerender(<CabecalhoDoLaudo cabecalho={{ ...vazio, clinician: "Dr. Rui" }} />);
    expect(container.querySelector(".cabecalho-laudo span")?.textContent).toBe("Dr. Rui");
  });
});

test("Painel, Aviso e LinhaDoLaudo", async () => {
  instalarJanelaFalsa({
    glossario: () => [{ key: "peso", title: "Peso", what: "O peso.", reading: "Em kg.", source: "" }],
  });
  const { container } = render(
    <>
      <Painel titulo="Medidas" acao={<button>Guardar</button>} largo>
        <LinhaDoLaudo rotulo="Peso" valor="72,4 kg" medida="peso" destaque nota="Na balança." />
        <LinhaDoLaudo rotulo="IMC" valor="25,7" />
      </Painel>
      <Painel>sem cabeçalho</Painel>
      <Aviso estado={{ tipo: "erro", mensagem: "falhou" }} />
      <Aviso estado={{ tipo: "ok", mensagem: "Guardado." }} />
      <Aviso estado={null} />
    </>,
  );
  const [largo, simples] = container.querySelectorAll("section");
  expect(largo.className).toBe("painel largo");
  expect(largo.querySelector(".painel-cabecalho h2")?.textContent).toBe("Medidas");
  expect(simples.className).toBe("painel");
  expect(simples.querySelector(".painel-cabecalho")).toBeNull();
  expect([...container.querySelectorAll("p")].map((p) => [p.className, p.textContent])).toEqual([
    ["avisos", "falhou"],
    ["nota", "Guardado."],
  ]);

  const [peso, imc] = container.querySelectorAll(".linha-laudo");
  expect(peso.className).toBe("linha-laudo destaque");
  expect(imc.className).toBe("linha-laudo");
  expect(imc.querySelector(".nota-linha")).toBeNull();
  expect(peso.querySelector(".nota-linha")?.textContent).toBe("Na balança.");

  // The help of the measure, once the glossary has answered.
  await act(async () => {});
  const ajuda = screen.getByRole("button", { name: "O que é Peso" });
  expect(ajuda.getAttribute("aria-expanded")).toBe("false");
  fireEvent.click(ajuda);
  expect(ajuda.getAttribute("aria-expanded")).toBe("true");
  const balao = screen.getByRole("note");
  expect([...balao.children].map((e) => e.textContent)).toEqual(["Peso", "O peso.", "Em kg."]);
  fireEvent.click(ajuda);
  expect(screen.queryByRole("note")).toBeNull();
  // No entry in the glossary: no help.
  render(<LinhaDoLaudo rotulo="Outra" valor="1" medida="desconhecida" />);
  expect(screen.getAllByRole("button", { name: /O que é/ })).toHaveLength(1);
});

// After the test above, whose glossary the page keeps: the help of a form's
// field is out of the Tab order, and its field's F1 opens and closes it.
test("a ajuda de um campo do formulário: fora do Tab, aberta e fechada pelo F1 do campo ou pelo clique, Esc fecha", async () => {
  instalarJanelaFalsa({ faixas_das_medidas: () => [] });
  render(
    <>
      <CampoNumerico rotulo="Cintura" unidade="cm" valor="" aoMudar={() => {}} ajuda="peso" />
      <CampoNumerico rotulo="Quadril" unidade="cm" valor="" aoMudar={() => {}} ajuda="peso" />
      <LinhaDoLaudo rotulo="Peso" valor="72,4 kg" medida="peso" />
    </>,
  );
  await act(async () => {});
  const [ajudaDaCintura, ajudaDoQuadril, ajudaDaLinha] = screen.getAllByRole("button", { name: "O que é Peso" });
  expect([ajudaDaCintura, ajudaDoQuadril, ajudaDaLinha].map((b) => b.getAttribute("tabindex"))).toEqual(["-1", "-1", null]);
  expect(ajudaDoQuadril.getAttribute("title")).toBe("O que é Peso (F1 no campo)");
  const [cintura, quadril] = screen.getAllByRole("textbox");
  expect(cintura.getAttribute("aria-keyshortcuts")).toBe("F1");
  fireEvent.keyDown(quadril, { key: "F1" });
  expect(ajudaDoQuadril.getAttribute("aria-expanded")).toBe("true");
  expect(ajudaDaCintura.getAttribute("aria-expanded")).toBe("false");
  expect(screen.getAllByRole("note")).toHaveLength(1);
  fireEvent.keyDown(quadril, { key: "F1" });
  expect(screen.queryByRole("note")).toBeNull();
  fireEvent.click(ajudaDaCintura);
  expect(ajudaDaCintura.getAttribute("aria-expanded")).toBe("true");
  fireEvent.keyDown(cintura, { key: "Escape" });
  expect(screen.queryByRole("note")).toBeNull();
});
