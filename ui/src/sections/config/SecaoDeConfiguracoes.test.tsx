import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { expect, test, vi } from "vitest";

import type { Prefs, Template } from "../../bridge/types";
import { ProvedorDeAtualizacao } from "../../contexts/ProvedorDeAtualizacao";
import { PREFERENCIAS_PADRAO } from "../../kit/constants";
import { instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { SecaoDeConfiguracoes } from "./SecaoDeConfiguracoes";

// Each test mounts the whole section, a dozen commands at once; a loaded
// machine needs more than the default 5 s.
vi.setConfig({ testTimeout: 20_000 });

const FABRICA: Template[] = ["Compressão", "Compressão + drenagem", "Atividade física"].map((name) => ({
  name,
  text: `Texto de ${name}.`,
}));

const clonar = <T,>(v: T): T => JSON.parse(JSON.stringify(v)) as T;

// A window whose preferences live in memory; `salvar_preferencias` stores
// the argument as it comes, unless `recusar` says why not.
function janela(inicio: Partial<Prefs> = {}, outras: Record<string, Responder> = {}) {
  const estado = { prefs: { ...clonar(PREFERENCIAS_PADRAO), ...inicio } as Prefs, recusar: null as string | null };
  const { chamadas } = instalarJanelaFalsa({
    ler_preferencias: () => clonar(estado.prefs),
    salvar_preferencias: (a) => {
      if (estado.recusar) throw estado.recusar;
      estado.prefs = clonar(a.preferencias as Prefs);
      return clonar(estado.prefs);
    },
    "plugin:app|version": () => "2.1.3",
    aviso_de_uso: () => ({ full: "Termo.", short: "", footer: "", version: 1, accepted: true, acceptedAt: null }),
    modelos_de_conduta: () => clonar(FABRICA),
    estado_do_banco: () => ({ path: "/dados/medidas.sqlite3", patients: 0, exams: 0, measures: 0, lastExam: null }),
    erro_do_banco: () => null,
    resumo_do_periodo: (a) => ({ from: a.de, to: a.ate, patients: 0, exams: 0, byKind: [] }),
    conversao_de_foto: () => "Foto HEIC do iPhone: convertida pelo heif-convert, que está instalado neste computador.",
    modelo_estruturado_de_fabrica: (a) => (a.retorno ? "# Retorno\nQueixa: texto" : "# Primeira\nQueixa: texto"),
    conferir_modelo_estruturado: (a) => {
      if (!String(a.texto).includes(":")) throw "o modelo não tem nenhum campo";
      return { name: "Primeira", fields: [{}] };
    },
    vocabulario_de_fabrica: () => ["DEXA\nlipedema", "deixa = DEXA"],
    contexto_da_transcricao: (a) => {
      const total = String(a.termos).split("\n").filter((t) => t.trim()).length;
      return { text: "", used: Math.min(total, 2), total };
    },
    instrucoes_de_fabrica_do_prontuario: (a) => (a.retorno ? "Instruções do retorno." : "Instruções da primeira."),
    ...outras,
  });
  const salvas = () =>
    chamadas.filter((c) => c.nome === "salvar_preferencias").map((c) => c.argumentos.preferencias as Prefs);
  return { estado, chamadas, salvas };
}

async function montar(aoMudarPrefs: (p: Prefs) => void = () => {}) {
  render(
    <ProvedorDeAtualizacao>
      <SecaoDeConfiguracoes aoMudarPrefs={aoMudarPrefs} />
    </ProvedorDeAtualizacao>,
  );
  await act(async () => {});
}

const painel = (titulo: string) =>
  [...document.querySelectorAll("section.painel")].find((s) => s.querySelector("h2")?.textContent === titulo)!;
const botao = (dentro: Element, texto: string) =>
  [...dentro.querySelectorAll("button")].find((b) => b.textContent === texto) as HTMLButtonElement | undefined;
const clicar = async (el: Element | undefined) => {
  await act(async () => {
    fireEvent.click(el!);
  });
};
const digitar = async (el: Element | null, texto: string) => {
  await act(async () => {
    fireEvent.change(el!, { target: { value: texto } });
  });
};

test("o cabeçalho salva o que foi digitado, confirma e avisa o shell", async () => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  const { salvas } = janela();
  const mudou = vi.fn();
  await montar(mudou);
  const cabecalho = painel("Cabeçalho do laudo");
  expect(botao(cabecalho, "Salvar")).toBeUndefined();
  await digitar(screen.getByLabelText("Clínica"), "Clínica Azul");
  await clicar(botao(cabecalho, "Salvar"));
  expect(salvas().at(-1)?.reportHeader.clinic).toBe("Clínica Azul");
  expect(mudou).toHaveBeenCalledWith(expect.objectContaining({ reportHeader: expect.objectContaining({ clinic: "Clínica Azul" }) }));
  expect(cabecalho.querySelector(".painel-cabecalho .nota")?.textContent).toBe("Salvo.");
  await act(async () => {
    vi.advanceTimersByTime(2600);
  });
  expect(cabecalho.querySelector(".painel-cabecalho .nota")).toBeNull();
});

test("o logotipo guarda junto o texto digitado; a foto no laudo o descarta", async () => {
  const { salvas } = janela({}, { "plugin:dialog|open": () => "/imagens/logo.png" });
  await montar();
  await digitar(screen.getByLabelText("Médico"), "Dra. Ana");
  await clicar(botao(painel("Cabeçalho do laudo"), "Escolher logotipo…"));
  expect(salvas().at(-1)?.reportHeader).toMatchObject({ clinician: "Dra. Ana", logoPath: "/imagens/logo.png" });
  expect(document.querySelector<HTMLImageElement>(".logo-atual img")?.alt).toBe("Logotipo");

  await digitar(screen.getByLabelText("Médico"), "Dra. Ana Souza");
  await clicar(screen.getByLabelText("Incluir a foto da consulta no laudo"));
  expect(salvas().at(-1)).toMatchObject({ photoInReport: true, reportHeader: { clinician: "Dra. Ana" } });
  expect(screen.getByLabelText<HTMLInputElement>("Médico").value).toBe("Dra. Ana");
});

test("uma gravação recusada mostra o motivo no cabeçalho e volta o controle ao guardado", async () => {
  const { estado } = janela({ followUpMonths: null });
  await montar();
  const seletor = screen.getByLabelText<HTMLSelectElement>("Reavaliar a cada");
  expect(seletor.selectedOptions[0].textContent).toBe("6 meses");
  estado.recusar = "não consegui gravar preferencias.json: disco cheio";
  await act(async () => {
    fireEvent.change(seletor, { target: { value: "0" } });
  });
  expect(painel("Cabeçalho do laudo").querySelector(".avisos")?.textContent).toBe(
    "não consegui gravar preferencias.json: disco cheio",
  );
  expect(seletor.selectedOptions[0].textContent).toBe("6 meses");
  estado.recusar = null;
  await act(async () => {
    fireEvent.change(seletor, { target: { value: "0" } });
  });
  expect(estado.prefs.followUpMonths).toBe(0);
  expect(painel("Cabeçalho do laudo").querySelector(".avisos")).toBeNull();
});

test("sem modelos guardados mostra os de fábrica; salvar uma letra guarda todos; esvaziar volta à fábrica", async () => {
  const { estado, salvas } = janela();
  await montar();
  const modelos = painel("Modelos de conduta");
  const nomes = () => [...modelos.querySelectorAll<HTMLInputElement>(".modelo input")].map((i) => i.value);
  expect(nomes()).toEqual(FABRICA.map((m) => m.name));
  expect(botao(modelos, "Salvar")).toBeUndefined();

  await digitar(modelos.querySelector(".modelo input"), "Compressão!");
  await clicar(botao(modelos, "Salvar"));
  expect(salvas().at(-1)?.planTemplates.map((m) => m.name)).toEqual(["Compressão!", ...FABRICA.slice(1).map((m) => m.name)]);

  for (let i = 0; i < FABRICA.length; i++) await clicar(botao(modelos.querySelector(".modelo")!, "Remover"));
  expect(nomes()).toEqual([]);
  await clicar(botao(modelos, "Salvar"));
  expect(estado.prefs.planTemplates).toEqual([]);
  expect(nomes()).toEqual(FABRICA.map((m) => m.name));
  expect(botao(modelos, "Salvar")).toBeUndefined();
});

test("os minutos guardam cada número inteiro: 15 passa por 1, e vazio não guarda nada", async () => {
  const { salvas } = janela();
  await montar();
  const [silencio] = painel("Transcrição da consulta").querySelectorAll<HTMLInputElement>(".travas-da-gravacao input");
  expect(silencio.value).toBe("10");
  await digitar(silencio, "");
  expect(painel("Transcrição da consulta").querySelector(".erro-campo")?.textContent).toBe(
    "Sem número, nada muda: a trava continua em 10 minutos. Para desligar, digite 0.",
  );
  await digitar(silencio, "1");
  await digitar(silencio, "15");
  expect(salvas().map((p) => p.transcricao.silenceStopMinutes)).toEqual([1, 15]);
  expect(salvas().at(-1)?.transcricao.maxMinutes).toBeNull();
  expect(painel("Transcrição da consulta").querySelector(".erro-campo")).toBeNull();
  await act(async () => {
    fireEvent.blur(silencio);
  });
  expect(silencio.value).toBe("15");
});

test("minutos com vírgula ou ponto não desligam a trava: o valor guardado fica e o campo diz por quê", async () => {
  const { salvas, estado } = janela({ transcricao: { ...PREFERENCIAS_PADRAO.transcricao, maxMinutes: 60 } });
  await montar();
  const [, pergunta] = painel("Transcrição da consulta").querySelectorAll<HTMLInputElement>(".travas-da-gravacao input");
  expect(pergunta.value).toBe("60");
  for (const texto of ["2,5", "2.5"]) {
    await digitar(pergunta, texto);
    expect(pergunta.value).toBe(texto);
    expect(pergunta.getAttribute("aria-invalid")).toBe("true");
    expect(painel("Transcrição da consulta").querySelector(".erro-campo")?.textContent).toBe(
      `“${texto}” não é um número inteiro de minutos: a trava continua em 60 minutos.`,
    );
  }
  expect(salvas()).toEqual([]);
  expect(estado.prefs.transcricao.maxMinutes).toBe(60);
  await act(async () => {
    fireEvent.blur(pergunta);
  });
  expect(pergunta.value).toBe("60");

  // Typed key by key, "2,5" passes through "2", which is stored on the way;
  // the comma takes the lock back to what it was when the field was entered.
  await act(async () => {
    fireEvent.focus(pergunta);
  });
  for (const texto of ["2", "2,", "2,5"]) await digitar(pergunta, texto);
  expect(salvas().map((p) => p.transcricao.maxMinutes)).toEqual([2, 60]);
  expect(estado.prefs.transcricao.maxMinutes).toBe(60);
  expect(painel("Transcrição da consulta").querySelector(".erro-campo")?.textContent).toBe(
    "“2,5” não é um número inteiro de minutos: a trava continua em 60 minutos.",
  );
});

test("a leitura por IA só testa o que está guardado", async () => {
  const { salvas } = janela({}, { testar_ia: () => ["a/um", "b/dois", "c/tres", "d/quatro"] });
  await montar();
  const ia = painel("Leitura do laudo por IA");
  const chave = ia.querySelector<HTMLInputElement>("input.chave-da-ia")!;
  expect(chave.type).toBe("password");
  await digitar(chave, "  sk-or-segredo ");
  expect(botao(ia, "Testar conexão")).toBeUndefined();
  expect(ia.textContent).toContain("Salve para testar a conexão com o que você acabou de mudar.");
  await clicar(screen.getByLabelText("Mostrar a chave"));
  expect(chave.type).toBe("text");
  await clicar(botao(ia, "Salvar"));
  expect(salvas().at(-1)?.ia).toEqual({ provider: "openRouter", apiKey: "sk-or-segredo", model: "", baseUrl: "" });
  expect(ia.textContent).not.toContain("Salve para testar");

  await clicar(botao(ia, "Testar conexão"));
  expect(ia.querySelector(".linha-laudo .valor")?.textContent).toBe("4 modelos disponíveis");
  expect(ia.querySelector(".linha-laudo .nota-linha")?.textContent).toBe("Exemplos: a/um, b/dois, c/tres.");
  await digitar(screen.getAllByLabelText("Modelo")[0], "x/outro");
  expect(ia.querySelector(".linha-laudo .nota-linha")?.textContent).toBe(
    'Atenção: "x/outro" não está na lista. Alguns exemplos: a/um, b/dois, c/tres.',
  );
});

test("uma chave fraca guardada antes: o painel diz que ela não é usada, e as outras configurações são salvas", async () => {
  const motivo =
    "a chave do OpenRouter guardada não é usada, porque o app não conseguiria escondê-la do texto das respostas: a chave da IA tem só 4 caracteres";
  const { estado, salvas } = janela({
    ia: { provider: "openRouter", apiKey: "1234", model: "", baseUrl: "", apiKeyProblem: motivo },
  });
  await montar();
  const ia = painel("Leitura do laudo por IA");
  expect(ia.querySelector(".chave-nao-usada")?.textContent).toBe(motivo);
  // Another panel saves the whole object, the stored key in it unchanged.
  await digitar(painel("Cabeçalho do laudo").querySelector(".grade-campos input"), "Clínica Azul");
  await clicar(botao(painel("Cabeçalho do laudo"), "Salvar"));
  expect(salvas().at(-1)?.reportHeader.clinic).toBe("Clínica Azul");
  expect(salvas().at(-1)?.ia.apiKey).toBe("1234");
  expect(estado.prefs.reportHeader.clinic).toBe("Clínica Azul");
  expect(ia.querySelector(".chave-nao-usada")?.textContent).toBe(motivo);
  // A new key typed in its place: the warning was the old key's.
  await digitar(ia.querySelector("input.chave-da-ia"), "sk-or-v1-0123456789abcdef");
  expect(ia.querySelector(".chave-nao-usada")).toBeNull();
});

test("o teste da conexão mostra a recusa e nenhuma lista", async () => {
  janela({ ia: { provider: "local", apiKey: "", model: "m", baseUrl: "http://127.0.0.1:9/v1" } }, {
    testar_ia: () => {
      throw "não consegui falar com o servidor local em http://127.0.0.1:9/v1: conexão recusada";
    },
  });
  await montar();
  const ia = painel("Leitura do laudo por IA");
  await clicar(botao(ia, "Testar conexão"));
  expect(ia.querySelector(".avisos")?.textContent).toContain("não consegui falar com o servidor local");
  expect(ia.querySelector(".linha-laudo")).toBeNull();
});

test("um modelo estruturado com erro deixa Guardar desligado; igual ao de fábrica é guardado vazio", async () => {
  const { salvas } = janela();
  await montar();
  const estruturado = painel("Prontuário estruturado");
  const texto = estruturado.querySelector("textarea")!;
  expect(texto.value).toBe("# Primeira\nQueixa: texto");
  expect(estruturado.textContent).toContain("“Primeira”, 1 campos.");
  await digitar(texto, "# Primeira");
  expect(estruturado.querySelector(".avisos")?.textContent).toBe("o modelo não tem nenhum campo");
  expect(botao(estruturado, "Guardar")?.disabled).toBe(true);
  await digitar(texto, "# Primeira\nQueixa: texto\nPeso: número");
  expect(botao(estruturado, "Guardar")?.disabled).toBe(false);
  await clicar(botao(estruturado, "Voltar ao modelo de fábrica"));
  await clicar(screen.getByLabelText(/^Servidor local \(LM Studio, Ollama\)/));
  expect(within(estruturado as HTMLElement).getByLabelText("Endereço")).toBeTruthy();
  await clicar(botao(estruturado, "Guardar"));
  expect(salvas().at(-1)?.transcricao).toMatchObject({ liveTemplate: "", liveProvider: "local" });
});

test("os termos avisam quantos ficam de fora e guardam vazio o que é de fábrica", async () => {
  const { salvas } = janela();
  await montar();
  const termos = painel("Termos da transcrição");
  const [areaDosTermos] = termos.querySelectorAll("textarea");
  expect(termos.querySelector("p.nota:nth-of-type(2)")?.textContent).toBe("Todos os 2 termos cabem.");
  await digitar(areaDosTermos, "DEXA\nlipedema\nlinfedema\nfibrose");
  expect(termos.querySelector(".avisos")?.textContent).toBe("Cabem 2 de 4 termos; os 2 do fim ficam de fora.");
  await clicar(botao(termos, "Guardar termos"));
  expect(salvas().at(-1)?.transcricao).toMatchObject({ terms: "DEXA\nlipedema\nlinfedema\nfibrose", corrections: "" });
  await clicar(botao(termos, "Voltar aos de fábrica"));
  await clicar(botao(termos, "Guardar termos"));
  expect(salvas().at(-1)?.transcricao).toMatchObject({ terms: "", corrections: "" });
});

test("instruções de fábrica com linhas em branco no fim são guardadas vazias", async () => {
  const { salvas } = janela({ ia: { provider: "local", apiKey: "", model: "", baseUrl: "" } });
  await montar();
  const prontuario = painel("Prontuário a partir da transcrição");
  expect(prontuario.textContent).toContain("o servidor local configurado na leitura de laudo, junto com");
  expect(screen.getAllByLabelText("Modelo").at(-1)?.closest("label")?.title).toBe("Vazio usa o do servidor local.");
  await digitar(prontuario.querySelector("textarea"), "Instruções da primeira.\n\n");
  await clicar(botao(prontuario, "Guardar instruções"));
  expect(salvas().at(-1)?.transcricao.chartPrompt).toBe("");
});

test("refazer o banco com um exame de um paciente usa o singular; período sem datas mostra a recusa", async () => {
  janela({}, {
    reconstruir_banco: () => ({ path: "/d/medidas.sqlite3", patients: 1, exams: 1, measures: 5, lastExam: "2026-03-10 14:00:00" }),
    resumo_do_periodo: (a) => {
      if (!a.de) throw "argumento inválido 'de' em resumo_do_periodo";
      return { from: a.de, to: a.ate, patients: 1, exams: 2, byKind: [["DEXA", 2]] };
    },
  });
  await montar();
  const banco = painel("Banco de medidas");
  expect(banco.textContent).toContain("2 exames");
  expect(banco.textContent).toContain("1 paciente atendido");
  await clicar(botao(banco, "Refazer a partir das pastas"));
  expect(banco.querySelector("p.nota")?.textContent).toBe("1 exame de 1 paciente.");
  expect(banco.textContent).toContain("Exame mais recente");
  await digitar(banco.querySelector('input[type="date"]'), "");
  expect(banco.querySelector(".periodo .avisos")?.textContent).toBe("argumento inválido 'de' em resumo_do_periodo");
});
