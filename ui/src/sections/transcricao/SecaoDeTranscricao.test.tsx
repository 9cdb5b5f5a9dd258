import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";

import { receberEvento } from "../../bridge/bridge";
import { ProvedorDeGravacao, useGravacao, type ContextoDeGravacao } from "../../contexts/ProvedorDeGravacao";
import { instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { SecaoDeTranscricao } from "./SecaoDeTranscricao";

const assentar = () => act(async () => {});
const evento = (nome: string, dados: unknown = null) => act(() => receberEvento(nome, JSON.stringify(dados)));
const trecho = (speaker: number, text: string) => ({ startMs: 0, endMs: 1000, speaker, text });

const PRONTO = { model: "precise", gpu: false, missing: [], missingBytes: 0 };

// The core's rendering of a transcript, close enough for the page.
const renderizar = ({ trechos, nomes }: Record<string, unknown>) =>
  (trechos as { speaker: number; text: string }[])
    .map((t) => `${(nomes as string[])[t.speaker] || `Pessoa ${t.speaker + 1}`}: ${t.text}`)
    .join("\n\n");

let g: ContextoDeGravacao;
function Espiao() {
  g = useGravacao();
  return null;
}

function montar(respostas: Record<string, Responder> = {}, nome = "Ana Lima") {
  const aoIrParaProntuario = vi.fn();
  const janela = instalarJanelaFalsa({
    ler_preferencias: () => ({ transcricao: { teleconsultation: false } }),
    estado_da_transcricao: () => PRONTO,
    preparar_transcricao: () => null,
    texto_da_transcricao: renderizar,
    mesmo_paciente: ({ a, b }) => a === String(b).trim(),
    tem_consulta_anterior: () => false,
    ia_configurada: () => true,
    iniciar_transcricao: () => null,
    parar_transcricao: () => null,
    ver_estruturado: () => null,
    nomear_pessoas: () => null,
    limpar_transcricao: () => null,
    ...respostas,
  });
  const arvore = (n: string) => (
    <ProvedorDeGravacao>
      <Espiao />
      <SecaoDeTranscricao nome={n} aoIrParaProntuario={aoIrParaProntuario} />
    </ProvedorDeGravacao>
  );
  const tela = render(arvore(nome));
  return { ...janela, aoIrParaProntuario, renomear: (n: string) => tela.rerender(arvore(n)) };
}

const botao = (texto: string) => screen.getByRole("button", { name: texto }) as HTMLButtonElement;
const caixa = () => document.querySelector("textarea.texto-transcrito") as HTMLTextAreaElement;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
});
afterEach(() => vi.useRealTimers());

test("o estado dos modelos que falha mostra só o texto", async () => {
  montar({
    estado_da_transcricao: () => {
      throw "não consegui ler a pasta dos modelos";
    },
  });
  expect(screen.getByText("Conferindo os modelos de fala…").className).toBe("pendente");
  await assentar();
  expect(document.querySelector(".avisos")?.textContent).toBe("não consegui ler a pasta dos modelos");
  expect(document.querySelector(".painel")).toBeNull();
});

test("modelos faltando: tamanhos, progresso do download e, baixados, as quatro partes", async () => {
  const falta = {
    model: "light",
    gpu: false,
    missing: [
      { file: "silero_vad.onnx", purpose: "detecção de fala", bytes: 643854 },
      { file: "ggml-small-q5_1.bin", purpose: "reconhecimento de fala, modelo leve", bytes: 190085487 },
    ],
    missingBytes: 190729341,
  };
  let resposta: unknown = falta;
  let baixar: (() => void) | null = null;
  const { chamadas } = montar({
    estado_da_transcricao: () => resposta,
    baixar_modelos_da_transcricao: () => new Promise<void>((ok) => (baixar = ok)),
  });
  await assentar();
  expect(screen.getAllByRole("listitem").map((l) => l.textContent)).toEqual([
    "detecção de fala — 1 MB",
    "reconhecimento de fala, modelo leve — 190 MB",
  ]);
  expect(chamadas.some((c) => c.nome === "preparar_transcricao")).toBe(false);
  fireEvent.click(botao("Baixar (191 MB)"));
  await assentar();
  expect(botao("Baixando…").disabled).toBe(true);
  await evento("transcricao-download", { file: "detecção de fala", received: 0, total: 1 });
  expect(document.querySelector(".pendente")).toBeNull();
  await evento("transcricao-download", { file: "detecção de fala", received: 1, total: 2 });
  expect(document.querySelector(".pendente")?.textContent).toBe("detecção de fala: 50%");

  resposta = PRONTO;
  await act(async () => baixar!());
  await assentar();
  expect(chamadas.filter((c) => c.nome === "estado_da_transcricao").map((c) => c.argumentos)).toEqual([
    { versao: 0 },
    { versao: 1 },
  ]);
  expect(chamadas.filter((c) => c.nome === "preparar_transcricao")).toHaveLength(1);
  expect(document.querySelector(".transcricao .nota-curta")?.textContent).toBe("Modelo preciso, no processador");
});

test("um download que falha mostra o texto e libera o botão", async () => {
  montar({
    estado_da_transcricao: () => ({ ...PRONTO, missing: [{ file: "a", purpose: "detecção de fala", bytes: 2e6 }], missingBytes: 2e6 }),
    baixar_modelos_da_transcricao: () => {
      throw "não consegui baixar a (detecção de fala): HTTP 404";
    },
  });
  await assentar();
  fireEvent.click(botao("Baixar (2 MB)"));
  await assentar();
  expect(document.querySelector(".avisos")?.textContent).toBe("não consegui baixar a (detecção de fala): HTTP 404");
  expect(botao("Baixar (2 MB)").disabled).toBe(false);
});

test("gravar, o relógio e o nível; o tipo de consulta não muda durante a gravação", async () => {
  const { chamadas } = montar({ tem_consulta_anterior: () => true });
  await assentar();
  expect((screen.getByLabelText("Retorno") as HTMLInputElement).checked).toBe(true);
  fireEvent.click(botao("● Gravar"));
  await assentar();
  expect(chamadas.find((c) => c.nome === "iniciar_transcricao")?.argumentos).toEqual({
    continuar: false,
    teleconsulta: false,
    retorno: true,
  });
  expect(g.pacienteDaConversa).toBe("Ana Lima");
  expect(screen.getByLabelText("Retorno").closest("fieldset")?.disabled).toBe(true);
  await evento("transcricao-nivel", 0.05);
  expect((document.querySelector(".nivel > span") as HTMLElement).style.width).toBe("40%");
  expect(screen.getByRole("meter", { name: "Volume do microfone" })).toBeTruthy();
  await act(() => vi.advanceTimersByTimeAsync(3000));
  expect(document.querySelector(".relogio.gravando")?.textContent).toBe("00:03");
  expect(caixa().readOnly).toBe(true);
  expect(caixa().placeholder).toBe("Ouvindo… o texto aparece ao fim de cada frase.");
  expect(botao("Guardar texto e áudio na pasta").disabled).toBe(true);
});

test("edição à mão e 'Continuar gravando': o texto editado, uma linha em branco e só os trechos novos", async () => {
  montar();
  await assentar();
  await evento("transcricao-trecho", trecho(0, "bom dia"));
  await evento("transcricao-trecho", trecho(1, "oi"));
  await assentar();
  expect(caixa().value).toBe("Pessoa 1: bom dia\n\nPessoa 2: oi");
  expect(screen.getByPlaceholderText("Pessoa 2")).toBeTruthy();

  fireEvent.change(caixa(), { target: { value: "Médica: bom dia\n\nAna: oi\n" } });
  await assentar();
  expect((screen.getByPlaceholderText("Pessoa 1") as HTMLInputElement).disabled).toBe(true);
  expect(screen.getByText("O texto foi editado à mão: troque os nomes direto no texto.")).toBeTruthy();

  fireEvent.click(botao("● Continuar gravando"));
  await assentar();
  await evento("transcricao-trecho", trecho(0, "e as pernas?"));
  await assentar();
  expect(caixa().value).toBe("Médica: bom dia\n\nAna: oi\n\nPessoa 1: e as pernas?");
});

test("Limpar pede confirmação, que caduca em 4 segundos", async () => {
  const { chamadas } = montar();
  await assentar();
  await evento("transcricao-trecho", trecho(0, "bom dia"));
  fireEvent.click(botao("Limpar"));
  expect(botao("Apagar o texto da tela?")).toBeTruthy();
  await act(() => vi.advanceTimersByTimeAsync(4000));
  expect(botao("Limpar")).toBeTruthy();
  fireEvent.click(botao("Limpar"));
  fireEvent.click(botao("Apagar o texto da tela?"));
  await assentar();
  expect(g.trechos).toEqual([]);
  expect(chamadas.some((c) => c.nome === "limpar_transcricao")).toBe(true);
});

test("corrigir: sem seleção o campo vem vazio; aplicada, troca os trechos e a edição", async () => {
  const { chamadas } = montar({
    ensinar_correcao: ({ textos }) => (textos as string[]).map((t) => t.replace("linfedema", "lipedema")),
  });
  await assentar();
  await evento("transcricao-trecho", trecho(0, "tem linfedema"));
  await assentar();
  fireEvent.click(botao("Corrigir palavra…"));
  const de = screen.getByPlaceholderText("como saiu") as HTMLInputElement;
  const para = screen.getByPlaceholderText("como deve sair") as HTMLInputElement;
  expect(de.value).toBe("");
  expect(document.activeElement).toBe(para);
  expect(botao("Corrigir sempre").disabled).toBe(true);
  fireEvent.change(de, { target: { value: "linfedema" } });
  expect(botao("Corrigir sempre").disabled).toBe(true);
  fireEvent.change(para, { target: { value: "lipedema" } });
  fireEvent.keyDown(para, { key: "Enter" });
  await assentar();
  expect(chamadas.find((c) => c.nome === "ensinar_correcao")?.argumentos).toEqual({
    de: "linfedema",
    para: "lipedema",
    textos: ["tem linfedema", ""],
  });
  expect(g.trechos[0].text).toBe("tem lipedema");
  expect(screen.queryByPlaceholderText("como saiu")).toBeNull();
  expect(screen.getByText("Correção guardada nos termos da transcrição.")).toBeTruthy();
});

test("uma correção recusada mostra o texto do núcleo e deixa a linha aberta", async () => {
  montar({
    ensinar_correcao: () => {
      throw "escreva a palavra errada e a certa";
    },
  });
  await assentar();
  await evento("transcricao-trecho", trecho(0, "oi"));
  await assentar();
  fireEvent.click(botao("Corrigir palavra…"));
  fireEvent.keyDown(screen.getByPlaceholderText("como deve sair"), { key: "Enter" });
  await assentar();
  expect(document.querySelector(".avisos")?.textContent).toBe("escreva a palavra errada e a certa");
  expect(screen.getByPlaceholderText("como saiu")).toBeTruthy();
});

test("a conversa de outra paciente bloqueia gravar e guardar e oferece limpar", async () => {
  const { renomear } = montar();
  await assentar();
  fireEvent.click(botao("● Gravar"));
  await assentar();
  await evento("transcricao-trecho", trecho(0, "oi"));
  await act(() => g.parar());
  renomear("Bia Reis");
  await assentar();
  expect(document.querySelector(".outra-paciente p")?.textContent).toBe(
    "Esta conversa é de Ana Lima, e no alto está Bia Reis. Guardar fica bloqueado para não ir para a pasta errada.",
  );
  expect(botao("● Gravar").disabled).toBe(true);
  expect(botao("Guardar texto e áudio na pasta").disabled).toBe(true);
  fireEvent.click(botao("Limpar e começar a de Bia Reis"));
  await assentar();
  expect(g.trechos).toEqual([]);
  expect(g.gravando).toBe(false);
  expect(botao("● Gravar").disabled).toBe(false);
});

test("guardar manda nome, início e o texto; a resposta é o aviso", async () => {
  const { chamadas } = montar({ guardar_transcricao: () => "Guardada em transcricoes/transcricao 2026-03-10 14h00.txt." });
  await assentar();
  vi.setSystemTime(new Date("2026-03-10T14:00:00"));
  fireEvent.click(botao("● Gravar"));
  await assentar();
  await evento("transcricao-trecho", trecho(0, "oi"));
  await act(() => g.parar());
  expect(botao("Guardar texto e áudio na pasta").title).toBe("Grava na pasta de Ana Lima, em transcricoes/");
  fireEvent.click(botao("Guardar texto e áudio na pasta"));
  await assentar();
  expect(chamadas.find((c) => c.nome === "guardar_transcricao")?.argumentos).toEqual({
    nome: "Ana Lima",
    inicio: "2026-03-10T14:00:00",
    texto: "Pessoa 1: oi",
  });
  expect(screen.getByText("Guardada em transcricoes/transcricao 2026-03-10 14h00.txt.")).toBeTruthy();
});

test("sem IA configurada organizar fica desligado, com a dica e a nota", async () => {
  montar({ ia_configurada: () => false });
  await assentar();
  await evento("transcricao-trecho", trecho(0, "oi"));
  await assentar();
  expect(botao("Organizar em prontuário").disabled).toBe(true);
  expect(botao("Organizar em prontuário").title).toBe("Configure a chave do OpenRouter em Configurações");
  expect(screen.getByText("Para organizar, informe a chave do OpenRouter em Configurações.")).toBeTruthy();
});

test("organizar, editar o rascunho e levá-lo ao prontuário", async () => {
  let falhar = true;
  const { chamadas, aoIrParaProntuario } = montar({
    organizar_transcricao: () => {
      if (falhar) throw "o modelo devolveu o prontuário vazio";
      return { draft: {}, text: "Subjetivo:\nDor.", model: "modelo-teste" };
    },
    rascunho_do_texto: ({ texto }) => ({ subjective: String(texto), objective: "", assessment: "", plan: "" }),
  });
  await assentar();
  await evento("transcricao-trecho", trecho(0, "dor"));
  await assentar();
  fireEvent.click(botao("Organizar em prontuário"));
  await assentar();
  expect(document.querySelectorAll(".avisos")[0]?.textContent).toBe("o modelo devolveu o prontuário vazio");
  falhar = false;
  fireEvent.click(botao("Organizar em prontuário"));
  await assentar();
  expect(chamadas.filter((c) => c.nome === "organizar_transcricao").at(-1)?.argumentos).toEqual({
    texto: "Pessoa 1: dor",
    nome: "Ana Lima",
    retorno: false,
  });
  expect(document.querySelector(".avisos")).toBeNull();
  expect(botao("Organizar de novo")).toBeTruthy();
  expect(screen.getByText(/^Rascunho de modelo-teste\. Confira/)).toBeTruthy();
  fireEvent.change(document.querySelector("textarea.texto-estruturado")!, { target: { value: "Subjetivo:\nDor forte." } });
  fireEvent.click(botao("Levar ao prontuário"));
  await assentar();
  expect(g.rascunho).toEqual({ subjective: "Subjetivo:\nDor forte.", objective: "", assessment: "", plan: "" });
  expect(aoIrParaProntuario).toHaveBeenCalledTimes(1);
});

test("um texto escrito à mão sem gravação é guardado com a hora do clique", async () => {
  const { chamadas } = montar({ guardar_transcricao: () => null });
  await assentar();
  vi.setSystemTime(new Date("2026-03-10T15:20:05"));
  fireEvent.change(caixa(), { target: { value: "Ditado: dor nas pernas." } });
  await assentar();
  fireEvent.click(botao("Guardar texto e áudio na pasta"));
  await assentar();
  expect(chamadas.find((c) => c.nome === "guardar_transcricao")?.argumentos).toEqual({
    nome: "Ana Lima",
    inicio: "2026-03-10T15:20:05",
    texto: "Ditado: dor nas pernas.",
  });
  expect(screen.getByText("Guardada.")).toBeTruthy();
});
