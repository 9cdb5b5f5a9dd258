import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";

import { Aplicativo } from "../Aplicativo";
import { receberEvento } from "../bridge/bridge";
import { adiada, instalarJanelaFalsa, type Responder } from "../test_support/fake_window";
import { ProvedorDeAtualizacao } from "./ProvedorDeAtualizacao";
import { contagemEmTexto, DialogoAindaEmConsulta } from "./DialogoAindaEmConsulta";
import {
  ProvedorDeGravacao,
  useGravacao,
  ATRIBUTO_DO_GUARDADO,
  useTrocaDePaciente,
  type ContextoDeGravacao,
  type TrocaDePaciente,
} from "./ProvedorDeGravacao";

const assentar = () => act(async () => {});
const evento = (nome: string, dados: unknown = null) => act(() => receberEvento(nome, JSON.stringify(dados)));
const trecho = (speaker: number, text: string) => ({ startMs: 0, endMs: 1000, speaker, text });

let g: ContextoDeGravacao;
function Espiao() {
  g = useGravacao();
  return null;
}

function montar(respostas: Record<string, Responder> = {}, teleconsultation = false) {
  const janela = instalarJanelaFalsa({
    ler_preferencias: () => ({ transcricao: { teleconsultation } }),
    iniciar_transcricao: () => null,
    parar_transcricao: () => null,
    ver_estruturado: () => null,
    nomear_pessoas: () => null,
    limpar_transcricao: () => null,
    "plugin:window|set_title": () => null,
    ...respostas,
  });
  render(
    <ProvedorDeGravacao>
      <Espiao />
    </ProvedorDeGravacao>,
  );
  return janela;
}

const titulos = (chamadas: { nome: string; argumentos: Record<string, unknown> }[]) =>
  chamadas.filter((c) => c.nome === "plugin:window|set_title").map((c) => c.argumentos.title);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.setSystemTime(new Date("2026-03-10T14:00:00"));
});
afterEach(() => vi.useRealTimers());

test("fora do provedor, useGravacao falha com o seu texto", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  expect(() => render(<Espiao />)).toThrow("useGravacao fora do ProvedorDeGravacao");
});

test("uma conversa em teleconsulta: nomes, relógio, título, fim da volta e continuação", async () => {
  const { chamadas } = montar({}, true);
  await assentar();
  expect(g.teleconsulta).toBe(true);

  await act(() => g.iniciar(false));
  expect(chamadas.find((c) => c.nome === "iniciar_transcricao")?.argumentos).toEqual({
    continuar: false,
    teleconsulta: true,
    retorno: false,
  });
  expect(g.nomes).toEqual(["Médico", "Paciente"]);
  expect(chamadas.find((c) => c.nome === "nomear_pessoas")?.argumentos).toEqual({ nomes: ["Médico", "Paciente"] });
  expect(g.inicio).toBe("2026-03-10T14:00:00");
  expect(g.gravando).toBe(true);

  await evento("transcricao-trecho", trecho(0, "bom dia"));
  await evento("transcricao-nivel", 0.05);
  expect(g.nivel).toBeCloseTo(0.4);
  await evento("transcricao-nivel", 0.5);
  expect(g.nivel).toBe(1);

  await act(() => vi.advanceTimersByTimeAsync(1000));
  await act(() => vi.advanceTimersByTimeAsync(1000));
  expect(titulos(chamadas)).toEqual([
    "Quorlane Tools",
    "● Gravando 00:00 — Quorlane Tools",
    "● Gravando 00:01 — Quorlane Tools",
    "● Gravando 00:02 — Quorlane Tools",
  ]);
  await act(() => vi.advanceTimersByTimeAsync(63_000));
  expect(g.segundos).toBe(65);
  expect(titulos(chamadas).at(-1)).toBe("● Gravando 01:05 — Quorlane Tools");

  // The stop's reply comes before the end event: only earlier runs count.
  await act(() => g.parar());
  expect(g.gravando).toBe(false);
  expect(g.nivel).toBe(0);
  expect(g.segundos).toBe(0);
  expect(titulos(chamadas).at(-1)).toBe("Quorlane Tools");
  vi.setSystemTime(new Date("2026-03-10T14:01:06"));
  await evento("transcricao-fim");
  expect(g.segundos).toBe(66);

  vi.setSystemTime(new Date("2026-03-10T14:10:00"));
  await act(() => g.iniciar(true));
  expect(g.trechos).toEqual([trecho(0, "bom dia")]);
  expect(g.nomes).toEqual(["Médico", "Paciente"]);
  expect(g.inicio).toBe("2026-03-10T14:00:00");
  await act(() => vi.advanceTimersByTimeAsync(2000));
  expect(g.segundos).toBe(68);
});

test("um início que falha deixa a conversa anterior e mostra o texto do núcleo", async () => {
  let falhar = false;
  montar({
    iniciar_transcricao: () => {
      if (falhar) throw "nenhum microfone encontrado — confira se há um conectado e ligado";
      return null;
    },
  });
  await assentar();
  await act(() => g.iniciar(false));
  await evento("transcricao-trecho", trecho(1, "oi"));
  await evento("transcricao-fim");
  falhar = true;
  await act(() => g.iniciar(false));
  expect(g.erro).toBe("nenhum microfone encontrado — confira se há um conectado e ligado");
  expect(g.trechos).toEqual([trecho(1, "oi")]);
  expect(g.gravando).toBe(false);
  expect(g.ocupado).toBe(false);
});

test("o fim sem volta conhecida só desliga a gravação", async () => {
  montar();
  await assentar();
  await evento("transcricao-ainda", 60);
  expect(g.perguntaDeTempo).toBe(60);
  await evento("transcricao-fim");
  expect(g.perguntaDeTempo).toBeNull();
  expect(g.segundos).toBe(0);
  expect(g.gravando).toBe(false);
});

test("nomear, trocar textos e limpar", async () => {
  const { chamadas } = montar();
  await assentar();
  act(() => g.nomear(2, "Acompanhante"));
  expect(g.nomes).toEqual(["", "", "Acompanhante"]);
  expect(chamadas.at(-1)).toEqual({ nome: "nomear_pessoas", argumentos: { nomes: ["", "", "Acompanhante"] } });

  await evento("transcricao-trecho", trecho(0, "a"));
  await evento("transcricao-trecho", trecho(1, "b"));
  act(() => g.trocarTextos(["A"]));
  expect(g.trechos.map((t) => t.text)).toEqual(["A", "b"]);

  act(() => {
    g.setRetorno(true);
    g.setEditado({ texto: "x", desde: 2 });
    g.setPacienteDaConversa("Ana");
  });
  await evento("transcricao-parou-sozinha", "A gravação parou sozinha.");
  act(() => g.limpar());
  expect(chamadas.at(-1)?.nome).toBe("limpar_transcricao");
  expect(g).toMatchObject({
    trechos: [],
    nomes: [],
    editado: null,
    pacienteDaConversa: null,
    paradaSozinha: null,
    retorno: true,
  });
});

test("a teleconsulta escolhida vai para as preferências, lidas inteiras", async () => {
  const { chamadas } = montar({
    salvar_preferencias: () => null,
  });
  await assentar();
  await act(async () => g.setTeleconsulta(true));
  await assentar();
  expect(g.teleconsulta).toBe(true);
  expect(chamadas.find((c) => c.nome === "salvar_preferencias")?.argumentos).toEqual({
    preferencias: { transcricao: { teleconsultation: true } },
  });
});

test("a contagem de 'Ainda em consulta?' começa em 3:00 e para em 0:00", () => {
  render(<DialogoAindaEmConsulta minutos={60} aoContinuar={() => {}} aoParar={() => {}} />);
  const texto = () => document.querySelector(".troca-de-paciente p")?.textContent;
  expect(texto()).toBe(
    "A gravação está aberta há 60 minutos. Se ninguém responder, ela para sozinha em 3:00, guardando o que já foi escrito.",
  );
  expect(document.activeElement?.textContent).toBe("Continuar (mais 30 minutos)");
  act(() => vi.advanceTimersByTime(1000));
  expect(document.querySelector("strong")?.textContent).toBe("2:59");
  act(() => vi.advanceTimersByTime(200_000));
  expect(document.querySelector("strong")?.textContent).toBe("0:00");
  expect(contagemEmTexto(65)).toBe("1:05");
});

test("'Ainda em consulta?' guarda o teclado: Enter ao abrir não responde, Shift+Tab gira, Esc continua", () => {
  let agora = 1000;
  vi.spyOn(performance, "now").mockImplementation(() => agora);
  const respostas: string[] = [];
  const pagina: string[] = [];
  const ouvir = (e: KeyboardEvent) => pagina.push(e.key);
  window.addEventListener("keydown", ouvir);
  render(
    <DialogoAindaEmConsulta minutos={60} aoContinuar={() => respostas.push("continuar")} aoParar={() => respostas.push("parar")} />,
  );
  const focado = () => document.activeElement?.textContent;
  expect(fireEvent.keyDown(document.activeElement!, { key: "Enter" })).toBe(false);
  fireEvent.keyDown(document.activeElement!, { key: "Unidentified", code: "Tab", keyCode: 9, shiftKey: true });
  expect(focado()).toBe("Parar agora");
  fireEvent.keyDown(document.activeElement!, { key: "k", ctrlKey: true });
  agora += 1000;
  fireEvent.keyDown(document.activeElement!, { key: "Escape" });
  window.removeEventListener("keydown", ouvir);
  expect([respostas, pagina]).toEqual([["continuar"], []]);
  vi.restoreAllMocks();
});

// --- The guard ------------------------------------------------------------------

let troca: TrocaDePaciente;
function Guarda({ nome, secao }: { nome: string; secao: string }) {
  const campo = useRef<HTMLInputElement>(null);
  troca = useTrocaDePaciente(nome, secao, campo);
  g = useGravacao();
  return (
    <>
      <input ref={campo} aria-label="nome" />
      <main className="conteudo" key={troca.versao}>
        <input aria-label="campo da seção" />
      </main>
    </>
  );
}

function montarGuarda(respostas: Record<string, Responder> = {}) {
  const janela = instalarJanelaFalsa({
    ler_preferencias: () => ({ transcricao: { teleconsultation: false } }),
    mesmo_paciente: ({ a, b }) => String(a).toLowerCase() === String(b).toLowerCase(),
    iniciar_transcricao: () => null,
    parar_transcricao: () => null,
    limpar_transcricao: () => null,
    ...respostas,
  });
  const tela = render(
    <ProvedorDeGravacao>
      <Guarda nome="" secao="tanita" />
    </ProvedorDeGravacao>,
  );
  const digitar = async (nome: string, secao = "tanita") => {
    tela.rerender(
      <ProvedorDeGravacao>
        <Guarda nome={nome} secao={secao} />
      </ProvedorDeGravacao>,
    );
    await assentar();
  };
  return { ...janela, digitar };
}

const esperarMs = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

test("o primeiro nome entra sem pergunta; outro paciente com conversa pergunta após 900 ms; grafia só corrige", async () => {
  const { digitar } = montarGuarda();
  await digitar("Ana Lima");
  await esperarMs(900);
  await evento("transcricao-trecho", trecho(0, "oi"));

  expect(troca.identidade).toBe(0);
  await digitar("ANA LIMA");
  await esperarMs(900);
  expect(troca.pendente).toBeNull();
  // A new spelling is the same person: what was typed for her stays hers.
  expect(troca.identidade).toBe(0);

  // A name passed through while typing changes nothing until it settles.
  await digitar("NA LIMA");
  await esperarMs(400);
  await digitar("ANA LIMA");
  await esperarMs(900);
  expect(troca.pendente).toBeNull();
  expect(troca.identidade).toBe(0);

  await digitar("Bia Reis");
  await esperarMs(899);
  expect(troca.pendente).toBeNull();
  await esperarMs(1);
  expect(troca.pendente).toEqual({ de: "ANA LIMA", para: "Bia Reis", digitadoDepois: false });
  act(() => troca.manter());
  expect(troca.pendente).toBeNull();
  expect(troca.versao).toBe(0);
  expect(troca.identidade).toBe(0);
  expect(troca.aceito).toBe("Bia Reis");
  expect(g.trechos).toHaveLength(1);
});

// A pause in the name field is a pause in the typing: with something on the
// screen the question about another patient waits until the focus leaves
// the field; with nothing, or the same patient, the name is taken after
// 2.5 s, silently.
test("com o foco no nome e algo na tela, a pergunta espera o foco sair; sem nada, o nome entra após 2.500 ms", async () => {
  const { digitar } = montarGuarda();
  await digitar("Ana");
  await esperarMs(900);
  const nome = screen.getByLabelText("nome");
  act(() => nome.focus());
  await digitar("Bia");
  await esperarMs(2499);
  expect(troca.aceito).toBe("Ana");
  await esperarMs(1);
  expect([troca.aceito, troca.pendente]).toEqual(["Bia", null]);

  await evento("transcricao-trecho", trecho(0, "oi"));
  await digitar("BIA");
  await esperarMs(2500);
  expect([troca.aceito, troca.pendente]).toEqual(["BIA", null]);
  await digitar("Caio Ro");
  await esperarMs(10000);
  expect(troca.pendente).toBeNull();
  expect(troca.aceito).toBe("BIA");
  await digitar("Caio Rocha");
  act(() => nome.blur());
  await esperarMs(899);
  expect(troca.pendente).toBeNull();
  await esperarMs(1);
  expect(troca.pendente).toEqual({ de: "BIA", para: "Caio Rocha", digitadoDepois: false });
});

// The program's answer that comes once the clinician is back in the field
// (the help opened and closed meanwhile) brings no question either.
test("a resposta do programa que chega com o foco de volta no nome não pergunta", async () => {
  const mesmo = adiada<boolean>();
  const { digitar } = montarGuarda({ mesmo_paciente: () => mesmo.promessa });
  await digitar("Ana");
  await esperarMs(900);
  await evento("transcricao-trecho", trecho(0, "oi"));
  await digitar("Bia");
  await esperarMs(900);
  act(() => screen.getByLabelText("nome").focus());
  await act(async () => mesmo.resolver(false));
  await esperarMs(10000);
  expect([troca.aceito, troca.pendente]).toEqual(["Ana", null]);
});

test("campos preenchidos contam, menos em Configurações e Retornos; sem nada, aceita", async () => {
  const { digitar } = montarGuarda();
  await digitar("Ana");
  await esperarMs(900);
  expect(troca.identidade).toBe(0);
  await digitar("Bia");
  await esperarMs(900);
  expect(troca.pendente).toBeNull();
  // Another person, accepted without a question: her typed data starts anew.
  expect(troca.identidade).toBe(1);

  fireEvent.change(screen.getByLabelText("campo da seção"), { target: { value: "72" } });
  await digitar("Caio", "config");
  await esperarMs(900);
  expect(troca.pendente).toBeNull();
  await digitar("Duda", "fita");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Caio", para: "Duda", digitadoDepois: false });
});

// Enter, a choice or the focus leaving the field settle the name at once:
// with nothing typed, whoever it is is taken before anything else can be
// typed, without waiting for the program's answer; with something typed,
// the program is asked and the question comes at once.
test("assentar: sem nada digitado aceita na hora; com algo digitado, pergunta sem esperar a pausa", async () => {
  const mesmo = adiada<boolean>();
  const { digitar, chamadas } = montarGuarda({ mesmo_paciente: () => mesmo.promessa });
  await digitar("Beatriz Nogueira");
  act(() => troca.assentar("Beatriz Nogueira"));
  expect(troca.aceito).toBe("Beatriz Nogueira");
  expect(troca.identidade).toBe(0);

  await digitar("Carla Nunes");
  act(() => troca.assentar("Carla Nunes"));
  expect(troca.aceito).toBe("Carla Nunes");
  expect(troca.identidade).toBe(1);
  // A value typed right after is hers: no question, however late the program answers.
  fireEvent.change(screen.getByLabelText("campo da seção"), { target: { value: "81" } });
  await esperarMs(3000);
  expect(troca.pendente).toBeNull();
  // A new spelling of her is no other person.
  await digitar("CARLA NUNES");
  fireEvent.change(screen.getByLabelText("campo da seção"), { target: { value: "" } });
  act(() => troca.assentar("CARLA NUNES"));
  expect([troca.aceito, troca.identidade]).toEqual(["CARLA NUNES", 1]);
  expect(chamadas.filter((c) => c.nome === "mesmo_paciente")).toEqual([]);

  // Something typed: the program decides, and the question comes with its answer.
  fireEvent.change(screen.getByLabelText("campo da seção"), { target: { value: "90" } });
  await digitar("Duda Reis");
  act(() => troca.assentar("Duda Reis"));
  await assentar();
  expect(troca.pendente).toBeNull();
  // The pause of the typing passes while the program answers: it is asked once.
  await esperarMs(3000);
  expect(troca.pendente).toBeNull();
  await act(async () => mesmo.resolver(false));
  expect(troca.pendente).toEqual({ de: "CARLA NUNES", para: "Duda Reis", digitadoDepois: false });
  expect(chamadas.filter((c) => c.nome === "mesmo_paciente")).toHaveLength(1);
});

test("o que está guardado do paciente mostrado não conta como digitado; o que difere dele conta", async () => {
  const { digitar } = montarGuarda();
  await digitar("Ana");
  await esperarMs(900);
  expect(troca.aceito).toBe("Ana");
  const campo = screen.getByLabelText("campo da seção");
  campo.setAttribute(ATRIBUTO_DO_GUARDADO, "(11) 98888-7777");
  fireEvent.change(campo, { target: { value: " (11) 98888-7777 " } });
  await digitar("Bia");
  await esperarMs(900);
  expect(troca.pendente).toBeNull();
  expect(troca.aceito).toBe("Bia");

  fireEvent.change(campo, { target: { value: "(11) 98888-7770" } });
  await digitar("Caio");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Bia", para: "Caio", digitadoDepois: false });
  expect(troca.aceito).toBe("Bia");
});

test("Limpar tudo durante a gravação para, limpa e remonta a seção", async () => {
  const { chamadas, digitar } = montarGuarda();
  await digitar("Ana");
  await esperarMs(900);
  await act(() => g.iniciar(false));
  await digitar("Bia");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Ana", para: "Bia", digitadoDepois: false });
  await act(async () => troca.limpar());
  await assentar();
  const nomes = chamadas.map((c) => c.nome);
  expect(nomes.indexOf("limpar_transcricao", nomes.indexOf("parar_transcricao"))).toBeGreaterThan(0);
  expect(g.gravando).toBe(false);
  expect(troca.versao).toBe(1);
  expect(troca.identidade).toBe(1);
  expect(troca.pendente).toBeNull();
});

test("a pergunta aberta segue o campo: outro nome toma o lugar, o nome aceito ou o campo vazio a fecham", async () => {
  const { digitar } = montarGuarda();
  await digitar("Carla Nova");
  await esperarMs(900);
  await evento("transcricao-trecho", trecho(0, "oi"));
  await digitar("Ana Lima");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Carla Nova", para: "Ana Lima", digitadoDepois: false });

  // Changed again while the question is open: it names what the field holds, at once.
  await digitar("Maria Souza");
  expect(troca.pendente).toEqual({ de: "Carla Nova", para: "Maria Souza", digitadoDepois: false });
  await digitar("  Maria Souza ");
  expect(troca.pendente).toEqual({ de: "Carla Nova", para: "Maria Souza", digitadoDepois: false });
  // "Manter" then keeps the name the field holds.
  act(() => troca.manter());
  expect(troca.pendente).toBeNull();

  // Back to the accepted patient, in another spelling: no change of patient, no question.
  await digitar("Paulo Quebrado");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Maria Souza", para: "Paulo Quebrado", digitadoDepois: false });
  await digitar("maria souza");
  expect(troca.pendente).toBeNull();
  await esperarMs(900);
  expect(troca.pendente).toBeNull();

  // A blank field closes it too; the next name asks again, from the accepted one.
  await digitar("Paulo Quebrado");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "maria souza", para: "Paulo Quebrado", digitadoDepois: false });
  await digitar("");
  expect(troca.pendente).toBeNull();
  await digitar("Paulo Quebrado");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "maria souza", para: "Paulo Quebrado", digitadoDepois: false });
});

test("mesmo_paciente que falha compara os textos", async () => {
  const { digitar } = montarGuarda({
    mesmo_paciente: () => {
      throw "falhou";
    },
  });
  await digitar("Ana");
  await esperarMs(900);
  await evento("transcricao-trecho", trecho(0, "oi"));
  await digitar("ana");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Ana", para: "ana", digitadoDepois: false });
});

test("o shell mostra 'Ainda em consulta?' durante a gravação; continuar e parar respondem ao núcleo", async () => {
  const { chamadas } = instalarJanelaFalsa({
    aviso_de_uso: () => ({ full: "", short: "", footer: "", version: 1, accepted: true, acceptedAt: null }),
    ler_preferencias: () => ({ transcricao: { teleconsultation: false } }),
    listar_pacientes: () => [],
    paciente_de_hoje: () => null,
    iniciar_transcricao: () => null,
    parar_transcricao: () => null,
    estender_gravacao: () => null,
  });
  render(
    <ProvedorDeAtualizacao>
      <ProvedorDeGravacao>
        <Espiao />
        <Aplicativo />
      </ProvedorDeGravacao>
    </ProvedorDeAtualizacao>,
  );
  await assentar();
  await evento("transcricao-ainda", 60);
  expect(screen.queryByRole("alertdialog")).toBeNull();

  await act(() => g.iniciar(false));
  await evento("transcricao-ainda", 60);
  expect(screen.getByRole("alertdialog", { name: "Ainda em consulta?" })).toBeTruthy();
  fireEvent.click(screen.getByText("Continuar (mais 30 minutos)"));
  expect(chamadas.at(-1)?.nome).toBe("estender_gravacao");
  expect(screen.queryByRole("alertdialog")).toBeNull();

  await evento("transcricao-ainda", 90);
  expect(screen.getByText(/aberta há 90 minutos/)).toBeTruthy();
  fireEvent.click(screen.getByText("Parar agora"));
  await assentar();
  expect(chamadas.some((c) => c.nome === "parar_transcricao")).toBe(true);
  expect(screen.queryByRole("alertdialog")).toBeNull();
});

// `confirmar`: what a store awaits. The guard's own pause and the answer of
// `mesmo_paciente` asked for the store can come in either order; each order
// is forced here and ends in the same question, answered once for both.
test("confirmar antes da pausa do guarda: pergunta na hora, e só Manter dá o nome para guardar", async () => {
  for (const [resposta, esperado] of [
    ["manter", "Bia"],
    ["limpar", null],
    ["voltar", null],
  ] as const) {
    const { digitar } = montarGuarda();
    await digitar("Ana");
    await esperarMs(900);
    fireEvent.change(screen.getByLabelText("campo da seção"), { target: { value: "nota da Ana" } });
    // The same patient in another spelling: accepted at once, no question.
    await digitar("ANA");
    let dado: string | null | undefined;
    await act(async () => {
      dado = await troca.confirmar();
    });
    expect(dado).toBe("ANA");
    expect(troca.aceito).toBe("ANA");

    // Another patient, before the guard's pause is over: asked at once.
    await digitar("Bia");
    dado = undefined;
    await act(async () => {
      void troca.confirmar().then((n) => (dado = n));
    });
    await assentar();
    expect(troca.pendente).toEqual({ de: "ANA", para: "Bia", digitadoDepois: false });
    expect(dado).toBeUndefined();
    if (resposta === "manter") act(() => troca.manter());
    else if (resposta === "limpar") act(() => troca.limpar());
    else act(() => troca.voltar());
    await assentar();
    expect(dado).toBe(esperado);
    expect(troca.pendente).toBeNull();
    cleanup();
  }
});

test("confirmar com a resposta de mesmo_paciente atrasada: guarda primeiro ou pausa primeiro, a mesma pergunta, respondida uma vez", async () => {
  for (const ordem of ["confirmar primeiro", "pausa primeiro"] as const) {
    const respostas: ReturnType<typeof adiada<boolean>>[] = [];
    const { digitar } = montarGuarda({
      mesmo_paciente: ({ a, b }) => {
        if (String(a) === "" || String(b) === "") return false;
        const r = adiada<boolean>();
        respostas.push(r);
        return r.promessa;
      },
    });
    await digitar("Ana");
    await esperarMs(900);
    fireEvent.change(screen.getByLabelText("campo da seção"), { target: { value: "nota da Ana" } });
    await digitar("Bia");
    let dado: string | null | undefined;
    if (ordem === "confirmar primeiro") {
      await act(async () => {
        void troca.confirmar().then((n) => (dado = n));
      });
      await assentar();
      await esperarMs(900);
      // Two asks on their way: the store's first, the pause's second.
      expect(respostas).toHaveLength(2);
      await act(async () => respostas[0].resolver(false));
      expect(troca.pendente).toEqual({ de: "Ana", para: "Bia", digitadoDepois: false });
      await act(async () => respostas[1].resolver(false));
    } else {
      await esperarMs(900);
      await act(async () => {
        void troca.confirmar().then((n) => (dado = n));
      });
      await assentar();
      expect(respostas).toHaveLength(2);
      await act(async () => respostas[0].resolver(false));
      expect(troca.pendente).toEqual({ de: "Ana", para: "Bia", digitadoDepois: false });
      await act(async () => respostas[1].resolver(false));
    }
    expect(troca.pendente).toEqual({ de: "Ana", para: "Bia", digitadoDepois: false });
    expect(dado).toBeUndefined();
    act(() => troca.manter());
    await assentar();
    expect(dado).toBe("Bia");
    expect(troca.pendente).toBeNull();
    cleanup();
  }
});

test("a pergunta fechada sem resposta (o nome voltou) não deixa guardar", async () => {
  const { digitar } = montarGuarda();
  await digitar("Ana");
  await esperarMs(900);
  fireEvent.change(screen.getByLabelText("campo da seção"), { target: { value: "nota da Ana" } });
  await digitar("Bia");
  let dado: string | null | undefined;
  await act(async () => {
    void troca.confirmar().then((n) => (dado = n));
  });
  await assentar();
  expect(troca.pendente).toEqual({ de: "Ana", para: "Bia", digitadoDepois: false });
  await digitar("ana");
  expect(troca.pendente).toBeNull();
  expect(dado).toBeNull();
});

test("algo digitado na seção depois que o nome mudou vai com a pergunta; antes da mudança, ou de volta ao nome aceito, não", async () => {
  const { digitar } = montarGuarda();
  const secao = () => screen.getByLabelText("campo da seção");
  await digitar("Ana Lima");
  await esperarMs(900);
  // Typed for Ana, then her name changed: the question says nothing was typed after.
  fireEvent.input(secao(), { target: { value: "81" } });
  await digitar("Bia Reis");
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Ana Lima", para: "Bia Reis", digitadoDepois: false });
  // Back to Ana: the question closes, and what comes next starts afresh.
  await digitar("Ana Lima");
  expect(troca.pendente).toBeNull();
  // Typed while the field names Bia, not yet settled: the question says so.
  await digitar("Bia Reis");
  fireEvent.input(secao(), { target: { value: "82" } });
  fireEvent.input(screen.getByLabelText("nome"), { target: { value: "Bia Reis" } });
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Ana Lima", para: "Bia Reis", digitadoDepois: true });
  // The name typed on while it is open keeps what it knew.
  await digitar("Bia Reis Souza");
  expect(troca.pendente).toEqual({ de: "Ana Lima", para: "Bia Reis Souza", digitadoDepois: true });
  act(() => troca.voltar());
  expect(troca.pendente).toBeNull();
  await digitar("Ana Lima");
  // Typing in the name field itself is no data of the screen.
  await digitar("Bia Reis");
  fireEvent.input(screen.getByLabelText("nome"), { target: { value: "Bia Reis" } });
  await esperarMs(900);
  expect(troca.pendente).toEqual({ de: "Ana Lima", para: "Bia Reis", digitadoDepois: false });
});
