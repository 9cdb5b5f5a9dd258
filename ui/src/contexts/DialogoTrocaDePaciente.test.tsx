import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";

import { useAtalhos } from "../shell/shortcuts";
import { TECLAS_IGNORADAS_AO_ABRIR_MS } from "../widgets/dialog_keys";
import { DialogoAindaEmConsulta } from "./DialogoAindaEmConsulta";
import { DialogoTrocaDePaciente } from "./DialogoTrocaDePaciente";

afterEach(() => vi.restoreAllMocks());

// The question with a clock of our own: `agora` is what performance.now()
// answers, moved by the test.
function abrir({ digitadoDepois = false }: { digitadoDepois?: boolean } = {}) {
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
        digitadoDepois={digitadoDepois}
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
    "Manter os dados na tela para Maria Sou",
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
  expect(vistos).toEqual(["Manter os dados na tela para Maria Sou", "Limpar tudo", "Voltar para Maria Souza"]);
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

// The window's shortcuts, as the shell listens for them, each answer noted.
function Atalhos({ feitos }: { feitos: string[] }) {
  useAtalhos({
    secao: "tanita",
    irPara: (s) => feitos.push(`ir para ${s}`),
    alternarAjuda: () => feitos.push("ajuda"),
    fecharAjuda: () => feitos.push("fechar ajuda"),
    irParaNome: () => feitos.push("nome"),
    abrirPasta: () => feitos.push("pasta"),
    imprimir: () => feitos.push("imprimir"),
  });
  return null;
}

test("Shift+Tab como a janela o entrega gira entre os botões, e nenhum atalho chega à página por trás", () => {
  const feitos: string[] = [];
  render(<Atalhos feitos={feitos} />);
  const { respostas } = abrir();
  // X's ISO_Left_Tab: WebKitGTK gives it without a key name, with Tab's code.
  const shiftTab = () =>
    fireEvent.keyDown(document.activeElement!, { key: "Unidentified", code: "Tab", keyCode: 9, shiftKey: true });
  const vistos: (string | null | undefined)[] = [];
  for (let i = 0; i < 4; i++) {
    expect(shiftTab()).toBe(false);
    vistos.push(focado());
  }
  expect(vistos).toEqual([
    "Limpar tudo",
    "Manter os dados na tela para Maria Sou",
    "Voltar para Maria Souza",
    "Limpar tudo",
  ]);
  for (const [key, extra] of [
    ["k", { ctrlKey: true }],
    ["o", { ctrlKey: true }],
    [",", { ctrlKey: true }],
    ["2", { ctrlKey: true }],
    ["ArrowDown", { ctrlKey: true }],
    ["p", { ctrlKey: true }],
    ["?", {}],
  ] as const)
    fireEvent.keyDown(document.activeElement!, { key, ...extra });
  // Even from a field outside that a script focused, a shortcut waits.
  act(() => screen.getByLabelText("nome").focus());
  fireEvent.keyDown(screen.getByLabelText("nome"), { key: "o", ctrlKey: true });
  expect(feitos).toEqual([]);
  expect(respostas).toEqual([]);
  // Once answered, the shortcuts are the page's again.
  act(() => screen.getAllByRole("button")[0].focus());
  fireEvent.keyDown(document.activeElement!, { key: "Escape" });
  expect(respostas).toEqual(["voltar"]);
});

test("com duas perguntas abertas, só a mais nova responde ao teclado", () => {
  const respostas: string[] = [];
  const pergunta = (de: string) => (
    <DialogoTrocaDePaciente
      key={de}
      de={de}
      para="Outra"
      gravando={false}
      aoLimpar={() => {}}
      aoManter={() => {}}
      aoVoltar={() => respostas.push(de)}
    />
  );
  const tela = render(<>{pergunta("Ana")}</>);
  tela.rerender(
    <>
      {pergunta("Ana")}
      {pergunta("Bia")}
    </>,
  );
  expect(focado()).toBe("Voltar para Bia");
  // The newest is drawn over the other and says it waits under it.
  const [ana, bia] = [...document.querySelectorAll<HTMLElement>(".cortina")];
  expect(Number(bia.style.zIndex)).toBeGreaterThan(Number(ana.style.zIndex));
  expect(Number(ana.style.zIndex)).toBeGreaterThanOrEqual(40);
  expect(bia.querySelector(".pergunta-de-baixo")?.textContent).toBe(
    "Por baixo desta, a pergunta “Trocou de paciente?” continua aberta e volta assim que esta for respondida.",
  );
  expect(ana.querySelector(".pergunta-de-baixo")).toBeNull();
  fireEvent.keyDown(document.activeElement!, { key: "Tab" });
  expect(focado()).toBe("Manter os dados na tela para Outra");
  expect(document.activeElement?.closest("[role=alertdialog]")?.textContent).toContain("Bia");
  fireEvent.keyDown(document.activeElement!, { key: "Escape" });
  expect(respostas).toEqual(["Bia"]);
  // Answered, it goes: the one under it has the keys again, on the button it had.
  tela.rerender(<>{pergunta("Ana")}</>);
  expect(focado()).toBe("Voltar para Ana");
  expect(document.querySelector(".pergunta-de-baixo")).toBeNull();
});

// "Voltar" puts the focus in the name field; with "Ainda em consulta?" still
// open under the question, the keys go to it, not to the field behind it.
test("respondida sobre outra, a pergunta que fica recebe as teclas, mesmo que a resposta ponha o foco no campo", async () => {
  const respostas: string[] = [];
  const ainda = (
    <DialogoAindaEmConsulta
      key="ainda"
      minutos={60}
      aoContinuar={() => respostas.push("continuar")}
      aoParar={() => respostas.push("parar")}
    />
  );
  const troca = (
    <DialogoTrocaDePaciente
      key="troca"
      de="Maria Souza"
      para="Ana Lima"
      gravando
      aoLimpar={() => {}}
      aoManter={() => {}}
      aoVoltar={() => {
        respostas.push("voltar");
        screen.getByLabelText("nome").focus();
      }}
    />
  );
  const tela = render(
    <>
      <input aria-label="nome" />
      {ainda}
    </>,
  );
  fireEvent.keyDown(document.activeElement!, { key: "Tab" });
  expect(focado()).toBe("Parar agora");
  tela.rerender(
    <>
      <input aria-label="nome" />
      {ainda}
      {troca}
    </>,
  );
  expect(focado()).toBe("Voltar para Maria Souza");
  fireEvent.keyDown(document.activeElement!, { key: "Escape" });
  expect(respostas).toEqual(["voltar"]);
  await act(async () =>
    tela.rerender(
      <>
        <input aria-label="nome" />
        {ainda}
      </>,
    ),
  );
  // On the button it had, and Esc answers it.
  expect(focado()).toBe("Parar agora");
  fireEvent.keyDown(document.activeElement!, { key: "Escape" });
  expect(respostas).toEqual(["voltar", "continuar"]);
});

// What is on the screen, named: data typed, a weighing picked in
// Bioimpedância for the patient before and not stored, or both; with the
// weighing alone, "Manter" keeps it on the screen and does not make it hers.
test("a pergunta diz o que está na tela: dados, a pesagem escolhida, ou os dois", () => {
  const PESAGEM = "a pesagem de 05/04/2025 10:00 do slot 4";
  const casos = [
    {
      pesagem: null,
      outros: true,
      texto:
        "O nome mudou de Roberto Alves para Nina Prado, e a tela ainda tem dados preenchidos. Se forem de Roberto Alves, guardá-los agora iria para a pasta de Nina Prado.",
      manter: "Manter os dados na tela para Nina Prado",
      nota: "Voltar põe de novo o nome de Roberto Alves no campo e mantém tudo o que está na tela. Manter deixa o que está na tela como de Nina Prado: o que for guardado vai para a pasta de Nina Prado. Limpar apaga a transcrição, o prontuário estruturado e os campos desta tela que não foram guardados. O que já está guardado na pasta de Roberto Alves não é tocado.",
    },
    {
      pesagem: PESAGEM,
      outros: false,
      texto:
        "O nome mudou de Roberto Alves para Nina Prado, e Bioimpedância ainda mostra a pesagem de 05/04/2025 10:00 do slot 4 escolhida para Roberto Alves e não guardada. Se for de Roberto Alves, guardá-la agora iria para a pasta de Nina Prado.",
      manter: "Manter a pesagem na tela",
      nota: "Voltar põe de novo o nome de Roberto Alves no campo e mantém tudo o que está na tela. Com Manter, a pesagem escolhida continua na tela, mas não passa a ser de Nina Prado: guardá-la, imprimi-la, copiá-la ou mostrá-la pergunta antes. Limpar apaga a transcrição, o prontuário estruturado e os campos desta tela que não foram guardados. O que já está guardado na pasta de Roberto Alves não é tocado.",
    },
    {
      pesagem: PESAGEM,
      outros: true,
      texto:
        "O nome mudou de Roberto Alves para Nina Prado, e a tela ainda tem dados preenchidos e, em Bioimpedância, a pesagem de 05/04/2025 10:00 do slot 4 escolhida e não guardada. Se forem de Roberto Alves, guardá-los agora iria para a pasta de Nina Prado.",
      manter: "Manter os dados na tela para Nina Prado",
      nota: "Voltar põe de novo o nome de Roberto Alves no campo e mantém tudo o que está na tela. Manter deixa o que está na tela como de Nina Prado: o que for guardado vai para a pasta de Nina Prado. Com Manter, a pesagem escolhida continua na tela, mas não passa a ser de Nina Prado: guardá-la, imprimi-la, copiá-la ou mostrá-la pergunta antes. Limpar apaga a transcrição, o prontuário estruturado e os campos desta tela que não foram guardados. O que já está guardado na pasta de Roberto Alves não é tocado.",
    },
  ];
  for (const c of casos) {
    const { unmount } = render(
      <DialogoTrocaDePaciente
        de="Roberto Alves"
        para="Nina Prado"
        gravando={false}
        pesagem={c.pesagem}
        temOutrosDados={() => c.outros}
        aoLimpar={() => {}}
        aoManter={() => {}}
        aoVoltar={() => {}}
      />,
    );
    const [texto, nota] = [...document.querySelectorAll(".troca-de-paciente p")].map((p) => p.textContent);
    expect(texto).toBe(c.texto);
    expect(nota).toBe(c.nota);
    expect([...document.querySelectorAll("button")].map((b) => b.textContent)[1]).toBe(c.manter);
    unmount();
  }
});

test("com algo digitado depois que o nome mudou, nenhum botão tem o foco: letras, Espaço, Enter e Esc não respondem; Tab leva aos botões", () => {
  const { respostas, passar } = abrir({ digitadoDepois: true });
  const caixa = screen.getByRole("alertdialog", { name: "Trocou de paciente?" });
  expect(document.activeElement).toBe(caixa);
  expect(document.querySelector(".digitado-depois")?.textContent).toBe(
    "Algo foi digitado depois que o nome mudou para Maria Sou. Confira de quem é o que está na tela e escolha um dos botões.",
  );
  passar(TECLAS_IGNORADAS_AO_ABRIR_MS + 1);
  // The name typed again while it is open, Space among its letters, then Enter and Esc.
  for (const tecla of ["S", "o", "u", " ", "z", "a", "Enter", "Escape"]) teclar(tecla);
  expect(respostas).toEqual([]);
  expect(document.activeElement).toBe(caixa);
  fireEvent.keyDown(document.activeElement!, { key: "Tab" });
  expect(focado()).toBe("Voltar para Maria Souza");
  fireEvent.keyDown(document.activeElement!, { key: "Tab" });
  expect(focado()).toBe("Manter os dados na tela para Maria Sou");
  teclar("Enter");
  expect(respostas).toEqual(["manter"]);
});
