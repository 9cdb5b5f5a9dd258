import { act, fireEvent, render, screen } from "@testing-library/react";
import { useEffect, useState } from "react";
import { expect, test, vi } from "vitest";

import type { ReportHeader } from "../../bridge/types";
import { ProvedorDeGravacao, useGravacao } from "../../contexts/ProvedorDeGravacao";
import { hojeLocal } from "../../kit/dates";
import { adiada, instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { fixarHoje, perguntaAberta, responderPergunta } from "../../test_support/question";
import { rascunhosEscritos } from "./chart_draft";
import { NADA_NO_PERIODO, SecaoDeProntuario } from "./SecaoDeProntuario";
import { entrada } from "./test_entries";
import type { Chart, Entry } from "./types";

const assentar = () => act(async () => {});

const CABECALHO: ReportHeader = {
  clinician: "Dra. Helena Prado",
  credential: "CRM-SP 123456",
  clinic: "Clínica Exemplo",
  address: "",
  contact: "",
  logoPath: null,
};

const TERMO = { full: "", short: "Uso sob responsabilidade de quem assina.", footer: "Rodapé do termo.", version: 1, accepted: true, acceptedAt: null };

const evolucao = entrada;

const adendo = (id: string, amends: string, writtenAt: string, texto: string) =>
  evolucao(id, writtenAt.slice(0, 10), writtenAt, { kind: "addendum", amends, subjective: texto });

const prontuario = (...entries: Entry[]): Chart => ({ version: 1, entries });

// Lets a test hand a draft to the context as the transcription section does,
// and see whether the chart note consumed it.
let levar: (r: { subjective: string; objective: string; assessment: string; plan: string } | null) => void;
function Rascunhos() {
  const { rascunho, levarAoProntuario } = useGravacao();
  levar = levarAoProntuario;
  return <output data-testid="rascunho">{rascunho ? "pendente" : "nenhum"}</output>;
}

let trocarNome: (nome: string) => void;
function Secao({ inicial }: { inicial: string }) {
  const [nome, setNome] = useState(inicial);
  useEffect(() => {
    trocarNome = setNome;
  }, []);
  return <SecaoDeProntuario sexo="female" nome={nome} cabecalho={CABECALHO} />;
}

function montar(respostas: Record<string, Responder>, nome = "Ana Lima") {
  const janela = instalarJanelaFalsa({
    aviso_de_uso: () => TERMO,
    ler_preferencias: () => {
      throw "sem preferências";
    },
    ler_prontuario: () => prontuario(),
    ...respostas,
  });
  render(
    <ProvedorDeGravacao>
      <Rascunhos />
      <Secao inicial={nome} />
    </ProvedorDeGravacao>,
  );
  return janela;
}

const botao = (texto: string) => screen.queryByRole("button", { name: texto });
const campo = (rotulo: string) => screen.getByLabelText(new RegExp(`^${rotulo} `)) as HTMLTextAreaElement;
const digitar = (el: Element, valor: string) => fireEvent.change(el, { target: { value: valor } });
const linhaDoLaudo = () => document.querySelector("article.laudo > p.nota")?.textContent;
const avisos = () => [...document.querySelectorAll(".avisos")].map((p) => p.textContent);

test("sem nome: só o aviso, o texto curto do termo e o pedido do nome", async () => {
  const { chamadas } = montar({}, "   ");
  await assentar();
  expect(document.querySelector(".aviso-curto")?.textContent).toBe(TERMO.short);
  expect(document.querySelector(".pendente")?.textContent).toBe("Digite o nome do paciente no topo da janela.");
  expect(document.querySelectorAll("button, textarea, input").length).toBe(0);
  expect(document.querySelector(".laudo")).toBeNull();
  expect(chamadas.some((c) => c.nome === "ler_prontuario")).toBe(false);
});

test("guardar a evolução: textos como digitados, o dia da consulta; na falha o formulário fica", async () => {
  let resposta: Chart | string = prontuario(evolucao("e1", "2026-03-10", "2026-03-10T14:05:00", { subjective: "dor" }));
  // The program's chart: what a store writes is what the next read gives.
  let guardado = prontuario();
  const { chamadas } = montar({
    ler_prontuario: () => guardado,
    guardar_evolucao: () => {
      if (typeof resposta === "string") throw resposta;
      guardado = resposta;
      return resposta;
    },
  });
  await assentar();
  expect(botao("Guardar evolução")).toBeNull();
  digitar(campo("Subjetivo"), "  \n ");
  expect(botao("Guardar evolução")).toBeNull();
  digitar(campo("Subjetivo"), " dor nas pernas ");
  digitar(campo("Conduta"), "meias 20-30");
  const dia = screen.getByLabelText("Data do atendimento") as HTMLInputElement;
  digitar(dia, "2026-03-10");

  fireEvent.click(botao("Guardar evolução")!);
  await assentar();
  expect(chamadas.filter((c) => c.nome === "guardar_evolucao").at(-1)?.argumentos).toEqual({
    nome: "Ana Lima",
    evolucao: { visitDate: "2026-03-10", subjective: " dor nas pernas ", objective: "", assessment: "", plan: "meias 20-30", amends: null },
  });
  expect(campo("Subjetivo").value).toBe("");
  // A note for another day stored, the next one is today's again.
  expect(dia.value).toBe(hojeLocal());
  expect(document.querySelectorAll("section.evolucao").length).toBe(1);

  // An empty day goes as it is; the program's refusal is shown and the texts stay.
  resposta = "informe o dia do atendimento";
  digitar(campo("Objetivo"), "edema");
  digitar(dia, "");
  fireEvent.click(botao("Guardar evolução")!);
  await assentar();
  expect(chamadas.filter((c) => c.nome === "guardar_evolucao").at(-1)?.argumentos.evolucao).toMatchObject({ visitDate: "" });
  expect(avisos()).toEqual(["informe o dia do atendimento"]);
  expect(campo("Objetivo").value).toBe("edema");
});

test("o prontuário: cabeçalho, evoluções com data e quem assina, adendos embaixo do mais antigo ao mais novo", async () => {
  montar({
    ler_prontuario: () =>
      prontuario(
        adendo("a2", "e1", "2026-03-12T09:00:00", "leia-se 3 meses"),
        evolucao("e2", "2026-03-11", "2026-03-11T10:00:00", { authorRegistry: "", plan: "retorno" }),
        adendo("a1", "e1", "2026-03-11T08:00:00", "onde se lê 2, leia-se 3"),
        evolucao("e1", "2026-03-10", "2026-03-10T14:05:00", { subjective: " dor ", plan: "meias" }),
      ),
  });
  await assentar();
  expect(linhaDoLaudo()).toMatch(/^Ana Lima · 2 atendimentos · impresso em \d\d\/\d\d\/\d{4}$/);
  const secoes = [...document.querySelectorAll("section.evolucao")];
  expect(secoes.map((s) => s.querySelector("h3")?.firstChild?.textContent)).toEqual([
    "11/03/2026 10:00",
    "10/03/2026 14:05",
  ]);
  expect(secoes[0].querySelector("h3 .nota")?.textContent).toBe(" · Dra. Helena Prado");
  expect(secoes[1].querySelector("h3 .so-no-papel")?.textContent).toBe(" · Ana Lima");
  expect([...secoes[1].querySelectorAll(":scope > p")].map((p) => p.textContent)).toEqual(["Subjetivo: dor", "Conduta: meias"]);
  expect([...secoes[1].querySelectorAll(".adendo")].map((a) => a.textContent)).toEqual([
    "Adendo · 11/03/2026 08:00 · Dra. Helena Prado · CRM-SP 123456onde se lê 2, leia-se 3",
    "Adendo · 12/03/2026 09:00 · Dra. Helena Prado · CRM-SP 123456leia-se 3 meses",
  ]);
  expect(document.querySelector(".assinatura")?.textContent).toMatch(
    /^\u00a0Dra\. Helena Prado · CRM-SP 123456Assinatura e carimbo · \d\d\/\d\d\/\d{4}$/,
  );
  expect(document.querySelector(".nota-laudo")?.textContent).toBe("Rodapé do termo.");
  expect(document.querySelector(".cabecalho-laudo strong")?.textContent).toBe("Clínica Exemplo");
});

test("corrigir: o adendo aponta para a evolução; Corrigir abre e fecha; o texto é um só para a seção", async () => {
  const e1 = evolucao("e1", "2026-03-10", "2026-03-10T14:05:00", { subjective: "dor" });
  const e2 = evolucao("e2", "2026-03-11", "2026-03-11T14:05:00", { subjective: "melhor" });
  let guardado = prontuario(e2, e1);
  const { chamadas } = montar({
    ler_prontuario: () => guardado,
    guardar_evolucao: () => (guardado = prontuario(e2, adendo("a1", "e1", "2026-03-12T10:00:00", "leia-se"), e1)),
  });
  await assentar();
  const corrigir = () => screen.getAllByRole("button", { name: "Corrigir" });
  fireEvent.click(corrigir()[0]);
  const editor = () => screen.queryByLabelText("Adendo a esta evolução") as HTMLTextAreaElement | null;
  // The box opens with the caret in it.
  expect(document.activeElement).toBe(editor());
  expect(botao("Guardar adendo")?.hasAttribute("disabled")).toBe(true);
  digitar(editor()!, "  ");
  expect(botao("Guardar adendo")?.hasAttribute("disabled")).toBe(true);
  digitar(editor()!, "onde se lê dor, leia-se dor leve");
  // Another evolution's editor keeps the text; the same button closes it.
  fireEvent.click(corrigir()[1]);
  expect(editor()?.value).toBe("onde se lê dor, leia-se dor leve");
  expect(editor()?.closest("section")?.querySelector("h3")?.firstChild?.textContent).toBe("10/03/2026 14:05");
  fireEvent.click(corrigir()[1]);
  expect(editor()).toBeNull();
  fireEvent.click(corrigir()[1]);
  fireEvent.click(botao("Guardar adendo")!);
  await assentar();
  expect(chamadas.find((c) => c.nome === "guardar_evolucao")?.argumentos.evolucao).toEqual({
    visitDate: expect.stringMatching(/^\d{4}-\d\d-\d\d$/),
    subjective: "onde se lê dor, leia-se dor leve",
    objective: "",
    assessment: "",
    plan: "",
    amends: "e1",
  });
  expect(editor()).toBeNull();
  expect(document.querySelector(".adendo")?.textContent).toMatch(/CRM-SP 123456leia-se$/);
  fireEvent.click(corrigir()[0]);
  expect(editor()?.value).toBe("");
  fireEvent.click(botao("Cancelar")!);
  expect(editor()).toBeNull();
});

test("o período de impressão: 3 de 5, Todos os atendimentos; um período vazio não oferece imprimir", async () => {
  const dias = ["2026-05-01", "2026-04-01", "2026-03-01", "2026-02-01", "2026-01-01"];
  montar({ ler_prontuario: () => prontuario(...dias.map((d, i) => evolucao(`e${i}`, d, `${d}T10:00:00`, { plan: "x" }))) });
  await assentar();
  const de = screen.getByLabelText("Imprimir de");
  digitar(de, "2026-02-01");
  digitar(screen.getByLabelText("até"), "2026-04-01");
  expect(linhaDoLaudo()).toMatch(/^Ana Lima · 3 atendimentos de 5 · impresso em /);
  expect(document.querySelectorAll("section.evolucao").length).toBe(3);
  fireEvent.click(botao("Todos os atendimentos")!);
  expect(linhaDoLaudo()).toMatch(/^Ana Lima · 5 atendimentos · impresso em /);
  expect(botao("Todos os atendimentos")).toBeNull();

  // A range that hides everything hides the document and the print button
  // (there would be nothing on the sheet), not the way back.
  digitar(screen.getByLabelText("Imprimir de"), "2027-01-01");
  expect(document.querySelector(".laudo")).toBeNull();
  expect(botao("Imprimir prontuário")).toBeNull();
  expect(screen.getByText(NADA_NO_PERIODO).className).toBe("pendente");
  fireEvent.click(botao("Todos os atendimentos")!);
  expect(document.querySelectorAll("section.evolucao").length).toBe(5);

  const imprimir = vi.spyOn(window, "print").mockImplementation(() => {});
  fireEvent.click(botao("Imprimir prontuário")!);
  expect(imprimir).toHaveBeenCalledTimes(1);
});

test("uma evolução só: 1 atendimento, sem contagem do total", async () => {
  montar({ ler_prontuario: () => prontuario(evolucao("e1", "2026-03-10", "2026-03-10T10:00:00", { plan: "x" })) });
  await assentar();
  expect(linhaDoLaudo()).toMatch(/^Ana Lima · 1 atendimento · impresso em \d\d\/\d\d\/\d{4}$/);
});

test("copiar: o texto vai para a área de transferência e o botão diz Copiado por 2,5 s; a falha vira aviso", async () => {
  let falhar = false;
  const { chamadas } = montar({
    ler_prontuario: () => prontuario(evolucao("e1", "2026-03-10", "2026-03-10T10:00:00", { plan: "x" })),
    evolucao_em_texto: () => "10/03/2026 10:00 — Dra. Helena\nConduta: x",
    "plugin:clipboard-manager|write_text": () => {
      if (falhar) throw "a área de transferência não respondeu";
      return null;
    },
  });
  await assentar();
  vi.useFakeTimers();
  fireEvent.click(botao("Copiar")!);
  await assentar();
  expect(chamadas.find((c) => c.nome === "evolucao_em_texto")?.argumentos).toEqual({ nome: "Ana Lima", id: "e1" });
  expect(chamadas.find((c) => c.nome === "plugin:clipboard-manager|write_text")?.argumentos).toEqual({
    text: "10/03/2026 10:00 — Dra. Helena\nConduta: x",
  });
  expect(botao("Copiado")).not.toBeNull();
  await act(async () => {
    vi.advanceTimersByTime(2500);
  });
  expect(botao("Copiado")).toBeNull();
  vi.useRealTimers();

  falhar = true;
  fireEvent.click(botao("Copiar")!);
  await assentar();
  expect(avisos()).toEqual(["a área de transferência não respondeu"]);
  expect(botao("Copiado")).toBeNull();
});

test("trazer as medidas: o resumo entra no Objetivo; sem nada guardado, o aviso", async () => {
  let resumo: string | null = null;
  const { chamadas } = montar({ resumo_da_consulta: () => resumo });
  await assentar();
  fireEvent.click(botao("Trazer as medidas de hoje")!);
  await assentar();
  expect(screen.getByText("Nada guardado no histórico para trazer.").className).toBe("nota");
  expect(chamadas.find((c) => c.nome === "resumo_da_consulta")?.argumentos).toEqual({ nome: "Ana Lima", data: null, sexo: "female" });

  resumo = "Peso 72,4 kg\n";
  digitar(campo("Objetivo"), "edema\n");
  fireEvent.click(botao("Trazer as medidas de hoje")!);
  await assentar();
  expect(campo("Objetivo").value).toBe("edema\nPeso 72,4 kg");
  expect(screen.queryByText("Nada guardado no histórico para trazer.")).toBeNull();
});

test("o rascunho da transcrição entra uma vez e é consumido; outro rascunho entra de novo", async () => {
  montar({});
  await assentar();
  digitar(campo("Subjetivo"), "já escrito\n");
  act(() => levar({ subjective: "  dor nas pernas ", objective: " ", assessment: "lipedema", plan: "" }));
  await assentar();
  expect(campo("Subjetivo").value).toBe("já escrito\ndor nas pernas");
  expect(campo("Objetivo").value).toBe("");
  expect(campo("Avaliação").value).toBe("lipedema");
  expect(screen.getByTestId("rascunho").textContent).toBe("nenhum");

  act(() => levar({ subjective: "", objective: "", assessment: "", plan: "meias" }));
  await assentar();
  expect(campo("Avaliação").value).toBe("lipedema");
  expect(campo("Conduta").value).toBe("meias");
});

test("um rascunho que chega com a troca de paciente cai no formulário já limpo", async () => {
  montar({});
  await assentar();
  digitar(campo("Subjetivo"), "da paciente anterior");
  act(() => {
    trocarNome("Bia Souza");
    levar({ subjective: "dor", objective: "", assessment: "", plan: "" });
  });
  await assentar();
  expect(campo("Subjetivo").value).toBe("dor");
});

test("troca de nome: o formulário volta ao vazio e uma leitura atrasada do nome anterior é descartada", async () => {
  const leituras: Record<string, ReturnType<typeof adiada<Chart>>> = {};
  montar({
    ler_prontuario: ({ nome }) => {
      leituras[nome as string] = adiada<Chart>();
      return leituras[nome as string].promessa;
    },
  });
  await assentar();
  digitar(campo("Conduta"), "meias");
  act(() => trocarNome("Bia"));
  await assentar();
  expect(campo("Conduta").value).toBe("");
  await act(async () => {
    leituras["Bia"].resolver(prontuario(evolucao("b", "2026-03-10", "2026-03-10T10:00:00", { plan: "da Bia" })));
  });
  await act(async () => {
    leituras["Ana Lima"].resolver(prontuario(evolucao("a", "2026-03-10", "2026-03-10T10:00:00", { plan: "da Ana" })));
  });
  expect(document.querySelector("section.evolucao")?.textContent).toContain("da Bia");
});

test("outra grafia do mesmo paciente guarda o que foi digitado; outro paciente começa do vazio", async () => {
  montar({}, "maria souza");
  await assentar();
  digitar(campo("Subjetivo"), "Dor nas pernas.");
  digitar(campo("Conduta"), "meias");
  fireEvent.change(screen.getByLabelText("Data do atendimento"), { target: { value: "2026-03-09" } });
  for (const grafia of ["Maria Souza ", "María Souza", "  MARIA   souza"]) {
    act(() => trocarNome(grafia));
    await assentar();
    expect([campo("Subjetivo").value, campo("Conduta").value], grafia).toEqual(["Dor nas pernas.", "meias"]);
    expect((screen.getByLabelText("Data do atendimento") as HTMLInputElement).value).toBe("2026-03-09");
  }
  act(() => trocarNome("Maria Souza Lima"));
  await assentar();
  expect([campo("Subjetivo").value, campo("Conduta").value]).toEqual(["", ""]);
});

test("uma leitura que falha mostra só o texto para outro nome; a do mesmo nome deixa o prontuário", async () => {
  let falhar = false;
  const { chamadas } = montar({
    ler_prontuario: () => {
      if (falhar) throw "não consegui ler /p/prontuario.json: sem permissão";
      return prontuario(evolucao("a", "2026-03-10", "2026-03-10T10:00:00", { plan: "da Ana" }));
    },
    guardar_evolucao: () => prontuario(),
  });
  await assentar();
  falhar = true;
  // Another patient's failed read: her text alone, nothing of Ana's and nothing to print.
  act(() => trocarNome("Bia"));
  expect(document.querySelector("section.evolucao")).toBeNull();
  await assentar();
  expect(avisos()).toEqual(["não consegui ler /p/prontuario.json: sem permissão"]);
  expect(document.querySelector(".laudo")).toBeNull();
  expect(botao("Imprimir prontuário")).toBeNull();

  // Back to Ana: read again after a store, a failure leaves her chart as it was.
  falhar = false;
  act(() => trocarNome("Ana Lima"));
  await assentar();
  expect(avisos()).toEqual([]);
  falhar = true;
  digitar(campo("Subjetivo"), "dor");
  fireEvent.click(botao("Guardar evolução")!);
  await assentar();
  expect(chamadas.filter((c) => c.nome === "ler_prontuario")).toHaveLength(4);
  expect(avisos()).toEqual(["não consegui ler /p/prontuario.json: sem permissão"]);
  expect(document.querySelector("section.evolucao")?.textContent).toContain("da Ana");
});

test("um atendimento depois de hoje pergunta antes de guardar a evolução e o adendo; Cancelar não guarda", async () => {
  fixarHoje("2026-12-18");
  const e1 = evolucao("e1", "2026-12-01", "2026-12-01T14:05:00", { subjective: "dor" });
  const { chamadas } = montar({ ler_prontuario: () => prontuario(e1), guardar_evolucao: () => prontuario(e1) });
  const guardados = () => chamadas.filter((c) => c.nome === "guardar_evolucao").map((c) => c.argumentos.evolucao);
  await assentar();
  digitar(campo("Subjetivo"), "dor nas pernas");
  digitar(screen.getByLabelText("Data do atendimento"), "2027-12-18");
  fireEvent.click(botao("Guardar evolução")!);
  await assentar();
  expect(perguntaAberta()).toMatchObject({
    texto: "A evolução está com a data de 18/12/2027, depois de hoje (18/12/2026).",
    botoes: ["Guardar com 18/12/2027", "Cancelar"],
  });
  expect(perguntaAberta()?.nota).toMatch(/corrija o campo “Data do atendimento”\.$/);
  await responderPergunta("Cancelar");
  expect([perguntaAberta(), guardados()]).toEqual([null, []]);
  expect(campo("Subjetivo").value).toBe("dor nas pernas");

  // The addendum goes with the same visit day, and asks the same.
  fireEvent.click(screen.getByRole("button", { name: "Corrigir" }));
  digitar(screen.getByLabelText("Adendo a esta evolução"), "leia-se dor leve");
  fireEvent.click(botao("Guardar adendo")!);
  await assentar();
  expect(perguntaAberta()?.texto).toBe("O adendo está com a data de 18/12/2027, depois de hoje (18/12/2026).");
  await responderPergunta("Cancelar");
  expect(guardados()).toEqual([]);
  expect((screen.getByLabelText("Adendo a esta evolução") as HTMLTextAreaElement).value).toBe("leia-se dor leve");
  fireEvent.click(botao("Guardar adendo")!);
  await assentar();
  await responderPergunta("Guardar com 18/12/2027");
  expect(guardados()).toMatchObject([{ visitDate: "2027-12-18", subjective: "leia-se dor leve", amends: "e1" }]);
  expect(campo("Subjetivo").value).toBe("dor nas pernas");
});

// --- The note kept on disk ----------------------------------------------------------

const escritos = (chamadas: { nome: string; argumentos: Record<string, unknown> }[]) =>
  chamadas.filter((c) => c.nome === "guardar_rascunho_da_evolucao").map((c) => c.argumentos);
const ateEscritos = () => act(() => rascunhosEscritos());
const GUARDADO_ANTES = {
  nome: "Ana Lima",
  visitDate: "2026-12-09",
  subjective: "Dor ao fim do dia.",
  objective: "",
  assessment: "Lipedema.",
  plan: "",
  writtenAt: "2026-12-10T18:42:07.123",
};

test("o que se digita fica guardado para ela enquanto se digita, depois de lido o que já havia; guardada a evolução, o rascunho vai", async () => {
  const lido = adiada<null>();
  const { chamadas } = montar({
    ler_rascunho_da_evolucao: () => lido.promessa,
    guardar_rascunho_da_evolucao: () => null,
    guardar_evolucao: () => prontuario(evolucao("e1", hojeLocal(), `${hojeLocal()}T10:00:00`, { subjective: "dor" })),
  });
  await assentar();
  expect(chamadas.filter((c) => c.nome === "ler_rascunho_da_evolucao").map((c) => c.argumentos)).toEqual([{ nome: "Ana Lima" }]);
  // Typed before her kept draft is known: nothing is written over it yet.
  digitar(campo("Subjetivo"), "dor");
  await ateEscritos();
  expect(escritos(chamadas)).toEqual([]);
  await act(async () => lido.resolver(null));
  await ateEscritos();
  expect(escritos(chamadas)).toEqual([
    { nome: "Ana Lima", rascunho: { visitDate: hojeLocal(), subjective: "dor", objective: "", assessment: "", plan: "" } },
  ]);
  digitar(campo("Conduta"), "meias");
  digitar(screen.getByLabelText("Data do atendimento"), "2026-12-01");
  await ateEscritos();
  expect(escritos(chamadas).at(-1)).toEqual({
    nome: "Ana Lima",
    rascunho: { visitDate: "2026-12-01", subjective: "dor", objective: "", assessment: "", plan: "meias" },
  });
  // Stored: nothing kept any more.
  fireEvent.click(botao("Guardar evolução")!);
  await assentar();
  await ateEscritos();
  expect(escritos(chamadas).at(-1)).toEqual({ nome: "Ana Lima", rascunho: null });
  expect(document.querySelector(".rascunho-guardado")).toBeNull();
});

test("a evolução guardada antes é oferecida: Retomar traz os textos e o dia, com o que já se digitou depois; Descartar a deixa ir", async () => {
  const { chamadas } = montar({
    ler_rascunho_da_evolucao: () => GUARDADO_ANTES,
    guardar_rascunho_da_evolucao: () => null,
  });
  await assentar();
  const oferta = () => document.querySelector(".rascunho-guardado");
  expect([...oferta()!.querySelectorAll("p")].map((p) => p.textContent)).toEqual([
    "Evolução não guardada, escrita em 10/12/2026 às 18:42, do atendimento de 09/12/2026. O programa foi fechado, ou a página carregada de novo, antes de ela ser guardada.",
    "Subjetivo: Dor ao fim do dia.",
    "Avaliação: Lipedema.",
  ]);
  expect(campo("Subjetivo").value).toBe("");
  // Typed meanwhile: the kept note is not written over while it is offered.
  digitar(campo("Subjetivo"), "Melhor hoje.");
  await ateEscritos();
  expect(escritos(chamadas)).toEqual([]);
  fireEvent.click(botao("Retomar esta evolução")!);
  await assentar();
  expect(oferta()).toBeNull();
  expect(campo("Subjetivo").value).toBe("Dor ao fim do dia.\nMelhor hoje.");
  expect(campo("Avaliação").value).toBe("Lipedema.");
  expect((screen.getByLabelText("Data do atendimento") as HTMLInputElement).value).toBe("2026-12-09");
  await ateEscritos();
  expect(escritos(chamadas)).toEqual([
    {
      nome: "Ana Lima",
      rascunho: { visitDate: "2026-12-09", subjective: "Dor ao fim do dia.\nMelhor hoje.", objective: "", assessment: "Lipedema.", plan: "" },
    },
  ]);
});

test("Descartar deixa a evolução guardada ir; outro paciente não vê a dela", async () => {
  const { chamadas } = montar({
    ler_rascunho_da_evolucao: ({ nome }) => (nome === "Ana Lima" ? GUARDADO_ANTES : null),
    guardar_rascunho_da_evolucao: () => null,
  });
  await assentar();
  fireEvent.click(botao("Descartar")!);
  await assentar();
  await ateEscritos();
  expect(document.querySelector(".rascunho-guardado")).toBeNull();
  expect(escritos(chamadas)).toEqual([{ nome: "Ana Lima", rascunho: null }]);
  act(() => trocarNome("Bia Reis"));
  await assentar();
  expect(chamadas.filter((c) => c.nome === "ler_rascunho_da_evolucao").at(-1)?.argumentos).toEqual({ nome: "Bia Reis" });
  expect(document.querySelector(".rascunho-guardado")).toBeNull();
});
