import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { expect, test } from "vitest";

import { receberEvento } from "../../bridge/bridge";
import type { CampoDoEstruturado, VistaDoEstruturado } from "../../bridge/types";
import { ProvedorDeGravacao, useGravacao } from "../../contexts/ProvedorDeGravacao";
import { PREFERENCIAS_PADRAO } from "../../kit/constants";
import { adiada, instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { PainelDoEstruturado } from "./PainelDoEstruturado";

const assentar = () => act(async () => {});

function campo(extra: Partial<CampoDoEstruturado>): CampoDoEstruturado {
  return { label: "", kind: "text", hint: "", section: "", value: "", items: [], evidence: [], locked: false, ...extra };
}

const NOTA: VistaDoEstruturado = {
  name: "Primeira consulta",
  fields: [
    campo({ label: "Queixa principal", section: "Queixa", value: "dor nas pernas", evidence: ["tenho dor nas pernas"] }),
    campo({ label: "Início", section: "Queixa", hint: "quando começou" }),
    campo({ label: "Peso nas pernas", kind: "yesNo", section: "Sintomas", value: " NAO " }),
    campo({ label: "Alergias", kind: "list", section: "Sintomas", items: ["camarão", "dipirona"], locked: true }),
    campo({ label: "Observação", section: "Queixa" }),
    campo({ label: "Resumo", kind: "summary" }),
  ],
  text: "",
  busy: false,
  error: null,
  pending: 0,
};

const comLigado = (liveEnabled: boolean) => ({
  ...PREFERENCIAS_PADRAO,
  patientsFolder: "/p",
  transcricao: { ...PREFERENCIAS_PADRAO.transcricao, liveEnabled },
});

// Starts a recording through the context, as the transcription section does.
let gravacao: ReturnType<typeof useGravacao>;
function Gravacao() {
  gravacao = useGravacao();
  return null;
}

function montar(respostas: Record<string, Responder>, { nome = "Ana Lima", bloqueado = false } = {}) {
  let nota: VistaDoEstruturado | null = null;
  const janela = instalarJanelaFalsa({
    ler_preferencias: () => comLigado(false),
    salvar_preferencias: () => null,
    ver_estruturado: () => nota,
    iniciar_estruturado: () => (nota = NOTA),
    encerrar_estruturado: () => {
      nota = null;
      return null;
    },
    iniciar_transcricao: () => null,
    nomear_pessoas: () => null,
    ...respostas,
  });
  render(
    <ProvedorDeGravacao>
      <Gravacao />
      <PainelDoEstruturado nome={nome} bloqueado={bloqueado} />
    </ProvedorDeGravacao>,
  );
  return janela;
}

const botao = (texto: string) => screen.queryByRole("button", { name: texto }) as HTMLButtonElement | null;
const interruptor = () => screen.getByRole("checkbox", { name: "Preencher durante a gravação" }) as HTMLInputElement;
const status = () => document.querySelector(".nota-curta")?.textContent;
const erros = () => [...document.querySelectorAll(".avisos")].map((p) => p.textContent);
const mostrado = (rotulo: string) =>
  [...document.querySelectorAll("button.campo-estruturado")].find((b) => b.querySelector(".rotulo")?.firstChild?.textContent === rotulo) as
    | HTMLButtonElement
    | undefined;
const editor = () => document.querySelector(".campo-estruturado.editando textarea") as HTMLTextAreaElement | null;

test("nada antes das preferências; ligar guarda a preferência inteira e começa a nota", async () => {
  const prefs = adiada<unknown>();
  let primeira = true;
  const { chamadas } = montar({
    ler_preferencias: () => {
      if (!primeira) return comLigado(false);
      primeira = false;
      return prefs.promessa;
    },
  });
  await assentar();
  expect(document.body.textContent).toBe("");
  await act(async () => prefs.resolver(comLigado(false)));
  expect(interruptor().checked).toBe(false);
  expect(document.querySelector(".painel .nota")?.textContent).toMatch(/^Ligado, a IA lê a conversa a cada minuto/);

  fireEvent.click(interruptor());
  await assentar();
  expect(chamadas.find((c) => c.nome === "salvar_preferencias")?.argumentos).toEqual({ preferencias: comLigado(true) });
  expect(chamadas.find((c) => c.nome === "iniciar_estruturado")?.argumentos).toEqual({ retorno: false });
  expect(interruptor().checked).toBe(true);
  expect(status()).toBe("Primeira consulta · 3 de 6 campos");
});

test("campos em grupos de seção seguida, com valor, marca de escrito à mão e a fala como dica", async () => {
  montar({ ver_estruturado: () => NOTA, ler_preferencias: () => comLigado(true) });
  await assentar();
  const grupos = [...document.querySelectorAll(".estruturado > div")].map((g) => [
    g.querySelector("h4")?.textContent ?? null,
    [...g.querySelectorAll(".rotulo")].map((r) => r.firstChild?.textContent),
  ]);
  expect(grupos).toEqual([
    ["Queixa", ["Queixa principal", "Início"]],
    ["Sintomas", ["Peso nas pernas", "Alergias"]],
    ["Queixa", ["Observação"]],
    [null, ["Resumo"]],
  ]);
  const valores = [...document.querySelectorAll("button.campo-estruturado")].map((b) => [
    b.querySelector(".valor")?.textContent,
    b.classList.contains("vazio"),
  ]);
  expect(valores).toEqual([
    ["dor nas pernas", false],
    ["—", true],
    ["Não", false],
    ["camarão; dipirona", false],
    ["—", true],
    ["escrito ao finalizar", true],
  ]);
  expect(mostrado("Queixa principal")?.title).toBe("Dito na consulta:\n“tenho dor nas pernas”");
  expect(mostrado("Início")?.title).toBe("quando começou");
  expect(mostrado("Observação")?.title).toBe("Clique para escrever");
  expect(mostrado("Alergias")?.querySelector(".rotulo span")?.getAttribute("title")).toBe("Escrito por você: a IA não muda");
  expect(mostrado("Queixa principal")?.querySelector(".rotulo span")).toBeNull();

  // The live updates come with the event, and say how the model is doing.
  await act(async () => receberEvento("estruturado", JSON.stringify({ ...NOTA, busy: true, pending: 2 })));
  expect(status()).toBe("Primeira consulta · 3 de 6 campos · lendo a conversa…");
  await act(async () => receberEvento("estruturado", JSON.stringify({ ...NOTA, pending: 2, error: "tempo esgotado" })));
  expect(status()).toBe("Primeira consulta · 3 de 6 campos · 2 falas na fila");
  expect(erros()).toEqual(["IA: tempo esgotado. A fala não se perde: vai no próximo envio."]);
});

test("o editor do campo: Enter guarda, Shift+Enter não, Esc cancela; a falha mantém o editor", async () => {
  let falhar = false;
  const { chamadas } = montar({
    ver_estruturado: () => NOTA,
    ler_preferencias: () => comLigado(true),
    editar_campo_estruturado: ({ indice, texto }) => {
      if (falhar) throw "o prontuário estruturado foi desligado";
      const fields = NOTA.fields.map((f, i) => (i === indice ? { ...f, value: texto as string, locked: true } : f));
      return { ...NOTA, fields };
    },
  });
  await assentar();
  fireEvent.click(mostrado("Alergias")!);
  expect(editor()?.value).toBe("camarão; dipirona");
  expect(editor()?.rows).toBe(2);
  expect(document.activeElement).toBe(editor());
  expect(document.querySelector(".campo-estruturado.editando small")?.textContent).toBe("itens separados por ;");
  fireEvent.keyDown(editor()!, { key: "Escape" });
  expect(editor()).toBeNull();

  fireEvent.click(mostrado("Resumo")!);
  expect(editor()?.rows).toBe(4);
  expect(editor()?.value).toBe("");
  // One field at a time: opening another closes this one.
  fireEvent.click(mostrado("Início")!);
  expect(document.querySelectorAll(".campo-estruturado.editando").length).toBe(1);
  fireEvent.change(editor()!, { target: { value: "há dois anos" } });
  const shift = fireEvent.keyDown(editor()!, { key: "Enter", shiftKey: true });
  expect(shift).toBe(true);
  expect(chamadas.some((c) => c.nome === "editar_campo_estruturado")).toBe(false);
  const enter = fireEvent.keyDown(editor()!, { key: "Enter" });
  expect(enter).toBe(false);
  await assentar();
  expect(chamadas.find((c) => c.nome === "editar_campo_estruturado")?.argumentos).toEqual({ indice: 1, texto: "há dois anos" });
  expect(editor()).toBeNull();
  expect(mostrado("Início")?.querySelector(".valor")?.textContent).toBe("há dois anos");
  expect(mostrado("Início")?.querySelector(".rotulo span")).not.toBeNull();

  falhar = true;
  fireEvent.click(mostrado("Observação")!);
  fireEvent.click(botao("Guardar")!);
  await assentar();
  expect(erros()).toEqual(["o prontuário estruturado foi desligado"]);
  expect(editor()).not.toBeNull();
});

test("finalizar: o texto final, editável; Voltar ao dos campos; Guardar na pasta só com início, nome e a mesma paciente", async () => {
  const revisao = adiada<VistaDoEstruturado>();
  const { chamadas } = montar({
    ver_estruturado: () => NOTA,
    ler_preferencias: () => comLigado(true),
    finalizar_estruturado: () => revisao.promessa,
    guardar_estruturado: () => "Guardado em transcricoes/prontuario estruturado 2026-03-10 14h00.txt.",
    "plugin:clipboard-manager|write_text": () => null,
  });
  await assentar();
  fireEvent.click(botao("Finalizar e resumir")!);
  await assentar();
  expect(botao("Revisando a conversa inteira…")?.disabled).toBe(true);
  await act(async () => revisao.resolver({ ...NOTA, text: "QUEIXA\nQueixa principal: dor nas pernas" }));
  expect(chamadas.find((c) => c.nome === "finalizar_estruturado")?.argumentos).toEqual({ nome: "Ana Lima", retorno: false });
  const final = () => document.querySelector("textarea.texto-estruturado") as HTMLTextAreaElement | null;
  expect(final()?.value).toBe("QUEIXA\nQueixa principal: dor nas pernas");
  expect(botao("Voltar ao dos campos")).toBeNull();
  // No conversation has begun: nothing to stamp the file with.
  expect(botao("Guardar na pasta")?.disabled).toBe(true);

  fireEvent.change(final()!, { target: { value: "QUEIXA\nDor nas pernas há dois anos" } });
  fireEvent.click(botao("Voltar ao dos campos")!);
  expect(final()?.value).toBe("QUEIXA\nQueixa principal: dor nas pernas");
  fireEvent.change(final()!, { target: { value: "Texto conferido" } });

  fireEvent.click(botao("Copiar")!);
  await assentar();
  expect(chamadas.find((c) => c.nome === "plugin:clipboard-manager|write_text")?.argumentos).toEqual({ text: "Texto conferido" });
  expect(screen.getByText("Copiado.").className).toBe("nota");

  // A recording gives the conversation its start; finishing waits for it to stop.
  await act(async () => gravacao.iniciar(false));
  expect(botao("Finalizar e resumir")?.disabled).toBe(true);
  expect(screen.getByText("Pare a gravação para finalizar.")).toBeTruthy();
  expect(botao("Guardar na pasta")?.disabled).toBe(false);
  fireEvent.click(botao("Guardar na pasta")!);
  await assentar();
  const inicio = gravacao.inicio;
  expect(inicio).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
  expect(chamadas.find((c) => c.nome === "guardar_estruturado")?.argumentos).toEqual({
    nome: "Ana Lima",
    inicio,
    texto: "Texto conferido",
  });
  expect(screen.getByText("Guardado em transcricoes/prontuario estruturado 2026-03-10 14h00.txt.")).toBeTruthy();

  // Switching off while recording only stores the preference: the note stays.
  fireEvent.click(interruptor());
  await assentar();
  expect(interruptor().checked).toBe(false);
  expect(chamadas.some((c) => c.nome === "encerrar_estruturado")).toBe(false);
  expect(status()).toBe("Primeira consulta · 3 de 6 campos");
});

test("Guardar na pasta: desligado sem nome e para a conversa de outra paciente", async () => {
  for (const caso of [{ nome: "  ", bloqueado: false }, { nome: "Ana Lima", bloqueado: true }]) {
    montar(
      {
        ver_estruturado: () => ({ ...NOTA, text: "QUEIXA" }),
        ler_preferencias: () => comLigado(true),
      },
      caso,
    );
    await assentar();
    await act(async () => gravacao.iniciar(false));
    expect(botao("Guardar na pasta")?.disabled).toBe(true);
    cleanup();
  }
});

test("desligar sem gravação encerra a nota e some o texto editado; a falha para a sequência", async () => {
  let salvar: () => unknown = () => null;
  const { chamadas } = montar({
    ver_estruturado: () => ({ ...NOTA, text: "QUEIXA" }),
    ler_preferencias: () => comLigado(true),
    salvar_preferencias: () => salvar(),
  });
  await assentar();
  fireEvent.change(document.querySelector("textarea.texto-estruturado")!, { target: { value: "editado" } });

  salvar = () => {
    throw "não consegui gravar preferencias.json: disco cheio";
  };
  fireEvent.click(interruptor());
  await assentar();
  expect(erros()).toEqual(["não consegui gravar preferencias.json: disco cheio"]);
  expect(interruptor().checked).toBe(true);
  expect(chamadas.some((c) => c.nome === "encerrar_estruturado")).toBe(false);

  salvar = () => null;
  fireEvent.click(interruptor());
  await assentar();
  expect(erros()).toEqual([]);
  expect(chamadas.some((c) => c.nome === "encerrar_estruturado")).toBe(true);
  expect(document.querySelector(".painel .nota")?.textContent).toMatch(/^Ligado, a IA lê a conversa/);
  expect(document.querySelector("textarea")).toBeNull();

  // On again: a new note, and the old hand edit is gone.
  fireEvent.click(interruptor());
  await assentar();
  expect(document.querySelector("textarea")).toBeNull();
  expect(status()).toBe("Primeira consulta · 3 de 6 campos");
});
