import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test, vi } from "vitest";

import { PAGINA_RECARREGADA } from "./Aplicativo";
import { imprimir } from "./kit/printing";
import { rascunhosEscritos } from "./sections/prontuario/chart_draft";
import { PaginaDoPrograma } from "./shell/PaginaDoPrograma";
import { adiada, instalarJanelaFalsa, type Responder } from "./test_support/fake_window";

const assentar = () => act(async () => {});

const TERMO = { full: "Texto do termo.", short: "", footer: "", version: 1, acceptedAt: null };

function montar(respostas: Record<string, Responder> = {}, { recarregada = false } = {}) {
  const janela = instalarJanelaFalsa({
    aviso_de_uso: () => ({ ...TERMO, accepted: true }),
    ler_preferencias: () => {
      throw "sem preferências";
    },
    listar_pacientes: () => [],
    paciente_de_hoje: () => null,
    o_que_falta: () => ({ items: [], missing: [], started: false }),
    hidratar_paciente: () => ({ pending: 0, names: [] }),
    "plugin:updater|check": () => null,
    ...respostas,
  });
  // What the window gives a page it loaded again after the last one ended.
  if (recarregada) Object.assign((globalThis as unknown as { __quorlane: object }).__quorlane, { recarregada });
  render(<PaginaDoPrograma />);
  return janela;
}

const titulo = () => document.querySelector(".titulo-secao")?.textContent;
const ctrl = (key: string, alvo: Element | Window = window) => fireEvent.keyDown(alvo, { key, ctrlKey: true });
const nomeDigitado = () => screen.getByPlaceholderText("Nome do paciente");

test("o termo não aceito cobre tudo; aceito, a página aparece; a falha fica no termo", async () => {
  let aceito = false;
  let falhar = true;
  const { chamadas } = montar({
    aviso_de_uso: () => ({ ...TERMO, accepted: aceito }),
    aceitar_termo: () => {
      if (falhar) throw "Não foi possível guardar o aceite.";
      aceito = true;
    },
  });
  await assentar();
  expect(document.querySelector(".cortina.termo h1")?.textContent).toBe("Antes de começar");
  expect(document.querySelector(".folha-do-termo p")?.textContent).toBe("Texto do termo.");
  expect(document.querySelector(".secoes")).toBeNull();

  fireEvent.click(screen.getByText("Li e aceito"));
  await assentar();
  expect(document.querySelector(".folha-do-termo .avisos")?.textContent).toBe("Não foi possível guardar o aceite.");

  falhar = false;
  fireEvent.click(screen.getByText("Li e aceito"));
  await assentar();
  expect(document.querySelector(".termo")).toBeNull();
  expect(titulo()).toBe("Bioimpedância");
  expect(chamadas.filter((c) => c.nome === "aviso_de_uso").length).toBeGreaterThanOrEqual(2);
});

test("antes da resposta do termo, só a tela de início; com o termo por aceitar, só o termo: nada da página corre", async () => {
  const termo = adiada<unknown>();
  let aceito = false;
  let perguntas = 0;
  const { chamadas } = montar({
    aviso_de_uso: () => (++perguntas === 1 ? termo.promessa : { ...TERMO, accepted: aceito }),
    aceitar_termo: () => {
      aceito = true;
    },
    cartao_inicial: () => null,
    detectar_cartoes: () => [],
  });
  await assentar();
  expect(document.querySelector(".tela-de-inicio")?.textContent).toBe("Quorlane Tools");
  expect(document.querySelector(".termo")).toBeNull();
  expect(document.querySelector(".secoes")).toBeNull();

  await act(async () => termo.resolver({ ...TERMO, accepted: false }));
  expect(document.querySelector(".tela-de-inicio")).toBeNull();
  expect(document.querySelector(".folha-do-termo h1")?.textContent).toBe("Antes de começar");
  // Behind the terms no shortcut acts and nothing of the page asks anything.
  ctrl("o");
  ctrl("2");
  ctrl("p");
  await assentar();
  expect(chamadas.map((c) => c.nome)).toEqual(["aviso_de_uso"]);

  fireEvent.click(screen.getByText("Li e aceito"));
  await assentar();
  await assentar();
  expect(titulo()).toBe("Bioimpedância");
  const nomes = chamadas.map((c) => c.nome);
  expect(nomes.slice(0, 3)).toEqual(["aviso_de_uso", "aceitar_termo", "aviso_de_uso"]);
  expect(nomes).toContain("cartao_inicial");
  expect(nomes.filter((n) => n === "abrir_pasta")).toEqual([]);
});

test("sem resposta do termo a página aparece", async () => {
  montar({
    aviso_de_uso: () => {
      throw "falhou";
    },
  });
  await assentar();
  expect(document.querySelector(".termo")).toBeNull();
  expect(document.querySelectorAll(".secoes > button:not(.ajuda) kbd").length).toBe(9);
});

test("atalhos: números, voltas nas duas pontas, vírgula, ajuda e Esc", async () => {
  montar();
  await assentar();
  const casos: [string, string][] = [
    ["9", "Volume de perna"],
    ["ArrowDown", "DEXA"],
    [",", "Configurações"],
    ["ArrowDown", "Bioimpedância"],
    ["ArrowUp", "Configurações"],
    ["3", "Ficha clínica"],
    ["x", "Ficha clínica"],
  ];
  for (const [tecla, esperado] of casos) {
    ctrl(tecla);
    expect([tecla, titulo()]).toEqual([tecla, esperado]);
  }
  expect(document.querySelector(".secoes button.ativa")?.textContent).toBe("Ficha clínica3");
  // The label sits in its own span inside the section's button.
  const botao = (rotulo: string) => screen.getByText(rotulo).closest("button");
  expect(botao("Configurações")?.getAttribute("title")).toBe("Ctrl+,");
  expect(botao("Retornos")?.getAttribute("title")).toBeNull();
  expect(botao("Volume de perna")?.getAttribute("title")).toBe("Ctrl+9");

  // "?" types in the name field, opens the list elsewhere; Esc closes it anywhere.
  fireEvent.keyDown(nomeDigitado(), { key: "?" });
  expect(screen.queryByRole("dialog")).toBeNull();
  fireEvent.keyDown(document.body, { key: "?" });
  expect(screen.getByRole("dialog", { name: "Atalhos de teclado" })).toBeTruthy();
  expect([...document.querySelectorAll(".ajuda-atalhos dt")].map((d) => d.textContent)).toEqual([
    "Ctrl+1 … Ctrl+9",
    "Ctrl+↓ / Ctrl+↑",
    "Ctrl+,",
    "Ctrl+K",
    "Ctrl+O",
    "Ctrl+P",
    "?",
    "Esc",
  ]);
  fireEvent.keyDown(nomeDigitado(), { key: "Escape" });
  expect(screen.queryByRole("dialog")).toBeNull();
  ctrl("/", nomeDigitado());
  expect(screen.queryByRole("dialog")).toBeTruthy();
  fireEvent.click(document.querySelector(".ajuda-atalhos h2")!);
  expect(screen.queryByRole("dialog")).toBeTruthy();
  fireEvent.click(document.querySelector(".cortina")!);
  expect(screen.queryByRole("dialog")).toBeNull();

  nomeDigitado().blur();
  ctrl("k");
  expect(document.activeElement).toBe(nomeDigitado());
});

test("o que foi digitado na Fita volta com a seção; outro paciente pergunta, mesmo em Configurações, e Limpar tudo apaga", async () => {
  vi.useFakeTimers();
  montar({ mesmo_paciente: ({ a, b }) => String(a).toLowerCase() === String(b).toLowerCase() });
  await assentar();
  fireEvent.change(nomeDigitado(), { target: { value: "Ana Lima" } });
  await act(async () => nomeDigitado().blur());
  await act(async () => vi.advanceTimersByTime(900));
  ctrl("8");
  expect(titulo()).toBe("Fita métrica");
  const cintura = () => document.querySelector<HTMLInputElement>(".grade-campos input")!;
  fireEvent.change(cintura(), { target: { value: "81" } });
  ctrl("2");
  ctrl("8");
  expect(cintura().value).toBe("81");

  // Another patient from Configurações, where no field of the patient shows:
  // the tape typed for Ana is asked about.
  ctrl(",");
  fireEvent.change(nomeDigitado(), { target: { value: "Bia Reis" } });
  await act(async () => nomeDigitado().blur());
  await act(async () => vi.advanceTimersByTime(900));
  expect(document.querySelector(".troca-de-paciente h2")?.textContent).toBe("Trocou de paciente?");
  fireEvent.click(screen.getByText("Limpar tudo"));
  await assentar();
  ctrl("8");
  expect(cintura().value).toBe("");
});

// The chart note kept on disk goes with the screen: "Manter" keeps it
// under the new name only (once written there), "Limpar tudo" lets it go.
test("a evolução guardada no disco vai com a tela: Manter a leva para o nome novo, Limpar tudo a apaga", async () => {
  const escritos: unknown[] = [];
  const { chamadas } = montar({
    mesmo_paciente: ({ a, b }) => String(a).toLowerCase() === String(b).toLowerCase(),
    ler_prontuario: () => ({ version: 1, entries: [] }),
    ler_rascunho_da_evolucao: () => null,
    guardar_rascunho_da_evolucao: (a) => void escritos.push([a.nome, (a.rascunho as { subjective?: string } | null)?.subjective ?? null]),
    aviso_de_uso: () => ({ ...TERMO, accepted: true, short: "" }),
  });
  await assentar();
  fireEvent.change(nomeDigitado(), { target: { value: "Ana Lima" } });
  fireEvent.keyDown(nomeDigitado(), { key: "Enter" });
  await assentar();
  ctrl("5");
  await assentar();
  const subjetivo = () => screen.getByLabelText(/^Subjetivo /) as HTMLTextAreaElement;
  fireEvent.change(subjetivo(), { target: { value: "dor" } });
  await act(() => rascunhosEscritos());
  expect(escritos).toEqual([["Ana Lima", "dor"]]);

  // "Manter" for Bia: hers now, and no longer Ana's.
  fireEvent.change(nomeDigitado(), { target: { value: "Bia Reis" } });
  fireEvent.keyDown(nomeDigitado(), { key: "Enter" });
  await assentar();
  fireEvent.click(screen.getByText("Manter os dados na tela para Bia Reis"));
  await assentar();
  await act(() => rascunhosEscritos());
  expect(escritos).toEqual([
    ["Ana Lima", "dor"],
    ["Bia Reis", "dor"],
    ["Ana Lima", null],
  ]);
  expect(chamadas.filter((c) => c.nome === "ler_rascunho_da_evolucao").map((c) => c.argumentos.nome)).toEqual([
    "Ana Lima",
    "Bia Reis",
  ]);

  // "Limpar tudo" over Carla: Bia's note goes with the screen.
  fireEvent.change(nomeDigitado(), { target: { value: "Carla Dias" } });
  fireEvent.keyDown(nomeDigitado(), { key: "Enter" });
  await assentar();
  fireEvent.click(screen.getByText("Limpar tudo"));
  await assentar();
  await act(() => rascunhosEscritos());
  expect(escritos.at(-1)).toEqual(["Bia Reis", null]);
  expect(subjetivo().value).toBe("");
});

// What holds the keyboard is on top: the help takes the keys while it
// shows, a question that comes meanwhile takes its place, and the help never
// opens over a question.
test("a ajuda guarda o teclado; a pergunta que chega a fecha; sobre uma pergunta, a ajuda não abre", async () => {
  vi.useFakeTimers();
  montar({ mesmo_paciente: ({ a, b }) => String(a).toLowerCase() === String(b).toLowerCase() });
  await assentar();
  fireEvent.change(nomeDigitado(), { target: { value: "Ana Lima" } });
  fireEvent.keyDown(nomeDigitado(), { key: "Enter" });
  await assentar();
  ctrl("8");
  fireEvent.change(document.querySelector<HTMLInputElement>(".grade-campos input")!, { target: { value: "81" } });

  act(() => nomeDigitado().focus());
  fireEvent.change(nomeDigitado(), { target: { value: "Bia Reis" } });
  ctrl("/", nomeDigitado());
  const ajuda = () => screen.queryByRole("dialog", { name: "Atalhos de teclado" });
  expect(ajuda()).toBeTruthy();
  // Its button has the focus, and Tab stays on it; the shortcuts wait.
  expect(document.activeElement?.textContent).toBe("Fechar");
  fireEvent.keyDown(document.activeElement!, { key: "Tab" });
  expect(document.activeElement?.textContent).toBe("Fechar");
  ctrl("2", document.activeElement!);
  expect(titulo()).toBe("Fita métrica");

  // The question comes while it shows: the help goes, the question has the keys.
  await act(async () => vi.advanceTimersByTime(900));
  await assentar();
  expect(ajuda()).toBeNull();
  expect(document.querySelector(".troca-de-paciente h2")?.textContent).toBe("Trocou de paciente?");
  expect(document.activeElement?.textContent).toBe("Voltar para Ana Lima");
  for (const alvo of [document.activeElement!, document.body]) {
    ctrl("/", alvo);
    fireEvent.keyDown(alvo, { key: "?" });
  }
  fireEvent.click(screen.getByText("Atalhos"));
  expect(ajuda()).toBeNull();
  fireEvent.click(screen.getByText("Voltar para Ana Lima"));
  await assentar();
  expect((nomeDigitado() as HTMLInputElement).value).toBe("Ana Lima");
  // Answered, the help opens again; "?" closes it.
  fireEvent.keyDown(document.body, { key: "?" });
  expect(ajuda()).toBeTruthy();
  fireEvent.keyDown(document.activeElement!, { key: "?" });
  expect(ajuda()).toBeNull();
  vi.useRealTimers();
});

test("Ctrl+↓ e Ctrl+↑ num texto longo ficam com o texto; fora dele, e Ctrl+número sempre, trocam de seção", async () => {
  montar({ ler_prontuario: () => ({ entries: [] }) });
  await assentar();
  fireEvent.change(nomeDigitado(), { target: { value: "Ana Lima" } });
  ctrl("5");
  expect(titulo()).toBe("Prontuário");
  await assentar();
  const texto = document.querySelector("textarea")!;
  ctrl("ArrowDown", texto);
  ctrl("ArrowUp", texto);
  expect(titulo()).toBe("Prontuário");
  ctrl("ArrowDown", nomeDigitado());
  expect(titulo()).toBe("Evorix");
  ctrl("5");
  ctrl("2", document.querySelector("textarea")!);
  expect(titulo()).toBe("Histórico");
});

test("imprimir sem laudo avisa por 3 s; a pasta que falha vira aviso", async () => {
  vi.useFakeTimers();
  const { chamadas } = montar({
    abrir_pasta: () => {
      throw "A pasta de pacientes não está configurada.";
    },
  });
  await assentar();
  const imprimir = vi.spyOn(window, "print").mockImplementation(() => {});
  ctrl("p");
  expect(document.querySelector(".recado")?.textContent).toBe("Esta seção não tem laudo para imprimir.");
  expect(imprimir).not.toHaveBeenCalled();
  await act(async () => vi.advanceTimersByTime(2999));
  expect(document.querySelector(".recado")).not.toBeNull();
  await act(async () => vi.advanceTimersByTime(1));
  expect(document.querySelector(".recado")).toBeNull();

  ctrl("O");
  await assentar();
  expect(chamadas.find((c) => c.nome === "abrir_pasta")?.argumentos).toEqual({ nome: "" });
  expect(document.querySelector(".recado")?.textContent).toBe("A pasta de pacientes não está configurada.");
});

test("botões do cabeçalho: pasta pelo nome em branco e Retomar só quando a grafia difere", async () => {
  montar({ paciente_de_hoje: () => "Ana Lima" });
  await assentar();
  const pasta = screen.getByText("Abrir pasta de pacientes");
  expect(pasta.getAttribute("title")).toBe("Abre a pasta de pacientes no sistema (Ctrl+O).");
  fireEvent.change(nomeDigitado(), { target: { value: "   " } });
  expect(screen.getByText("Abrir pasta de pacientes")).toBeTruthy();
  expect(screen.getByText("Retomar Ana Lima")).toBeTruthy();

  fireEvent.change(nomeDigitado(), { target: { value: "ana lima" } });
  expect(screen.getByText("Abrir pasta").getAttribute("title")).toBe(
    "Abre a pasta do paciente no sistema (Ctrl+O). Cria a pasta se ainda não existir.",
  );
  expect(screen.getByText("Retomar Ana Lima")).toBeTruthy();
  fireEvent.click(screen.getByText("Retomar Ana Lima"));
  expect((nomeDigitado() as HTMLInputElement).value).toBe("Ana Lima");
  expect(screen.queryByText(/^Retomar/)).toBeNull();
  // Settled at once, as a name chosen from the list: no pause to wait for.
  expect((document.querySelector(".conteudo") as HTMLElement).dataset.paciente).toBe("Ana Lima");

  fireEvent.click(screen.getByLabelText("Masculino"));
  expect((screen.getByLabelText("Masculino") as HTMLInputElement).checked).toBe(true);
});

test("a nota da nuvem: 600 ms após digitar, a cada 5 s, e a resposta atrasada é descartada", async () => {
  vi.useFakeTimers();
  const pedidos = new Map<string, ReturnType<typeof adiada>[]>();
  const { chamadas } = montar({
    hidratar_paciente: (a) => {
      const d = adiada();
      pedidos.set(String(a.nome), [...(pedidos.get(String(a.nome)) ?? []), d]);
      return d.promessa;
    },
  });
  await assentar();
  const nuvem = () => chamadas.filter((c) => c.nome === "hidratar_paciente").map((c) => c.argumentos.nome);
  const nota = () => document.querySelector(".nota.baixando");

  fireEvent.change(nomeDigitado(), { target: { value: "Ana" } });
  await act(async () => vi.advanceTimersByTime(599));
  expect(nuvem()).toEqual([]);
  await act(async () => vi.advanceTimersByTime(1));
  expect(nuvem()).toEqual(["Ana"]);
  const nomes = Array.from({ length: 10 }, (_, i) => `f${i}.jpg`);
  await act(async () => pedidos.get("Ana")![0].resolver({ pending: 10, names: nomes }));
  expect(nota()?.textContent).toBe("Baixando 10 arquivos da nuvem…");
  expect(nota()?.getAttribute("title")).toBe("Ainda na nuvem: " + nomes.slice(0, 8).join(", "));

  await act(async () => vi.advanceTimersByTime(4400));
  expect(nuvem()).toEqual(["Ana", "Ana"]);
  fireEvent.change(nomeDigitado(), { target: { value: "Bia" } });
  expect(nota()).toBeNull();
  await act(async () => pedidos.get("Ana")![1].resolver({ pending: 3, names: [] }));
  expect(nota()).toBeNull();
  await act(async () => vi.advanceTimersByTime(600));
  await act(async () => pedidos.get("Bia")![0].resolver({ pending: 1, names: ["a.pdf"] }));
  expect(nota()?.textContent).toBe("Baixando 1 arquivo da nuvem…");

  fireEvent.change(nomeDigitado(), { target: { value: " " } });
  await act(async () => vi.advanceTimersByTime(20000));
  expect(nuvem()).toEqual(["Ana", "Ana", "Bia"]);
  expect(nota()).toBeNull();
});

test("a seção que se imprime fica na tela até a impressão acabar", async () => {
  const impressao = adiada();
  montar({ "plugin:window|print": () => impressao.promessa });
  await assentar();
  const feita = imprimir({ deitada: true });
  await assentar();
  fireEvent.click(screen.getByText("Retornos"));
  await assentar();
  expect(titulo()).toBe("Bioimpedância");
  expect(document.body.classList.contains("folha-deitada")).toBe(true);
  await act(async () => {
    impressao.resolver(null);
    await feita;
  });
  expect(titulo()).toBe("Retornos");
  expect(document.body.classList.contains("folha-deitada")).toBe(false);
  // With no print under way the section changes at once.
  fireEvent.click(screen.getByText("Histórico"));
  expect(titulo()).toBe("Histórico");
});

test("a página carregada de novo pela janela diz o que se perdeu até o aviso ser fechado", async () => {
  montar({}, { recarregada: true });
  await assentar();
  expect(document.querySelector(".conteudo .pagina-recarregada[role=alert] p")?.textContent).toBe(PAGINA_RECARREGADA);
  fireEvent.click(screen.getByText("Retornos"));
  expect(document.querySelector(".pagina-recarregada")).not.toBeNull();
  fireEvent.click(screen.getByText("Entendi"));
  expect(document.querySelector(".pagina-recarregada")).toBeNull();
});

test("sem queda da página, nenhum aviso de recarga", async () => {
  montar();
  await assentar();
  expect(document.querySelector(".pagina-recarregada")).toBeNull();
});

test("o Feminino do início clicado, e o sexo escolhido antes de o nome ser aceito, ficam com a paciente", async () => {
  vi.useFakeTimers();
  montar({ mesmo_paciente: ({ a, b }) => a === b, ler_historico: () => ({ records: [] }) });
  await assentar();
  const marcado = () => document.querySelector<HTMLInputElement>(".sexo input:checked")?.value ?? null;
  const aceitar = async (nome: string, clicar?: string) => {
    fireEvent.change(nomeDigitado(), { target: { value: nome } });
    await act(async () => nomeDigitado().blur());
    // Chosen at once, before the field's pause accepts the name.
    if (clicar) fireEvent.click(screen.getByLabelText(clicar));
    await act(async () => vi.advanceTimersByTime(900));
    await assentar();
  };
  // The start shows "Feminino" checked: clicking it is the clinician's choice.
  expect(marcado()).toBe("female");
  await aceitar("Ana Lima", "Feminino");
  expect(document.querySelector(".conteudo")?.getAttribute("data-paciente")).toBe("Ana Lima");
  expect(marcado()).toBe("female");
  // The next patient, chosen while her name waits: hers, not Ana's.
  await aceitar("Bia Reis", "Masculino");
  expect(document.querySelector(".conteudo")?.getAttribute("data-paciente")).toBe("Bia Reis");
  expect(marcado()).toBe("male");
  // Nothing chosen: the next one starts unknown.
  await aceitar("Carla Dias");
  expect(marcado()).toBeNull();
});
