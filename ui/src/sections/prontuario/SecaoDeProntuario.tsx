import { useEffect, useRef, useState, type SetStateAction } from "react";

import { invocar } from "../../bridge/bridge";
import type { ReportHeader, Sexo } from "../../bridge/types";
import { useGravacao } from "../../contexts/ProvedorDeGravacao";
import { SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { copiarTexto } from "../../kit/clipboard";
import { DURACAO_DO_AVISO_MS, useAcao, useAvisoDeUso, useComando } from "../../kit/command_hooks";
import { formatarDia, hojeLocal } from "../../kit/dates";
import { useConfirmarPaciente, useDonoDosDados, usePacienteAceito } from "../../kit/accepted_patient";
import { useRascunho } from "../../kit/drafts";
import { Aviso } from "../../widgets/Aviso";
import { CabecalhoDoLaudo } from "../../widgets/CabecalhoDoLaudo";
import { usePergunta } from "../../widgets/DialogoDePergunta";
import { Painel } from "../../widgets/Painel";
import {
  acrescentarAoCampo,
  adendosDe,
  CAMPOS_DO_SOAP,
  contagemDeAtendimentos,
  emBranco,
  escolherEvolucoes,
  formularioVazio,
  mesclarRascunho,
  partesDoSoap,
  partesParaImprimir,
  quandoDaEvolucao,
  quemAssina,
  SOAP_VAZIO,
} from "./soap";
import type { Chart, Entry, NewEntry, TextosDoSoap } from "./types";
import { useRascunhoNoDisco, type RascunhoGuardado } from "./chart_draft";

// `sexo`: the accepted patient's (null while unknown), by which the summary
// brought in rates her blood results.
export type PropsDaSecaoDeProntuario = { nome: string; cabecalho: ReportHeader; sexo: Sexo | null };

export const NADA_PARA_TRAZER = "Nada guardado no histórico para trazer.";
// With a range that leaves every evolution out there is nothing to print, so
// printing is not offered until the range takes one in again.
export const NADA_NO_PERIODO = "Nenhum atendimento entre essas datas: nada a imprimir.";

// The visit note in SOAP form and the patient's printable chart. Stored notes
// are never changed: a correction goes in as an addendum under its evolution.
export function SecaoDeProntuario({ nome, cabecalho, sexo }: PropsDaSecaoDeProntuario) {
  const { termo } = useAvisoDeUso();
  const { rascunho, levarAoProntuario } = useGravacao();
  const { executar, estado } = useAcao();
  // What is typed here stays for the patient while other sections are used.
  const [form, setForm] = useRascunho<TextosDoSoap>("prontuario.evolucao", SOAP_VAZIO, formularioVazio);
  const [dia, setDia] = useRascunho("prontuario.dia", hojeLocal(), () => true);
  const [{ corrigindo, textoDoAdendo }, setAdendo] = useRascunho<{ corrigindo: string | null; textoDoAdendo: string }>(
    "prontuario.adendo",
    { corrigindo: null, textoDoAdendo: "" },
    (a) => emBranco(a.textoDoAdendo),
  );
  const setCorrigindo = (mudanca: SetStateAction<string | null>) =>
    setAdendo((a) => ({ ...a, corrigindo: mudanca instanceof Function ? mudanca(a.corrigindo) : mudanca }));
  const setTextoDoAdendo = (texto: string) => setAdendo((a) => ({ ...a, textoDoAdendo: texto }));
  const [copiado, setCopiado] = useState<string | null>(null);
  const [de, setDe] = useState("");
  const [ate, setAte] = useState("");
  const semNome = emBranco(nome);

  // Another patient accepted starts a new note; the initial state already is
  // one. A new spelling of the same patient (a blank, a capital, an accent),
  // or a name passed through while it is typed, keeps everything typed.
  const paciente = useDonoDosDados(nome);
  const antesDeGuardar = usePergunta(paciente);
  const confirmarPaciente = useConfirmarPaciente(nome);
  const pacienteDoFormulario = useRef(paciente);
  useEffect(() => {
    if (pacienteDoFormulario.current === paciente) return;
    pacienteDoFormulario.current = paciente;
    setForm(SOAP_VAZIO);
    setCorrigindo(null);
    setTextoDoAdendo("");
    setDia(hojeLocal());
  }, [paciente]);

  // The note on the screen is kept on disk for the patient accepted as it is
  // typed; one kept before (the window closed, the page loaded again) is
  // offered back for her.
  const aceito = usePacienteAceito();
  const guardadoNoDisco = useRascunhoNoDisco(aceito ? aceito.aceito : nome, form, dia, (r: RascunhoGuardado) => {
    // The note kept first, then what was typed meanwhile.
    const { subjective, objective, assessment, plan } = r;
    setForm((f) => mesclarRascunho({ subjective, objective, assessment, plan }, f));
    setDia(r.visitDate);
  });

  // The chart shown is the typed patient's alone, read again after every store.
  const leitura = useComando<Chart>("ler_prontuario", { nome }, { pular: semNome });
  const chart = leitura.dados;
  const erroDaLeitura = leitura.erro;

  // Declared after the reset above, so that a draft arriving with a change
  // of patient lands in the emptied form. Each draft object is taken once.
  const rascunhoTomado = useRef<unknown>(null);
  useEffect(() => {
    if (!rascunho || rascunho === rascunhoTomado.current) return;
    rascunhoTomado.current = rascunho;
    setForm((f) => mesclarRascunho(f, rascunho));
    levarAoProntuario(null);
  }, [rascunho, levarAoProntuario]);

  const relogioDoCopiado = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(relogioDoCopiado.current), []);

  // `registro` names what is stored, in the question about a visit day after
  // today. The name is settled first: the note goes to the patient it was
  // typed for. Once stored, the visit day is today's again, so that the next
  // note (a late one for another day is the exception) is not filed under
  // the day before.
  const guardar = (evolucao: NewEntry, registro: string, depois: () => void) =>
    executar("", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      if (!(await antesDeGuardar.confirmarDia(evolucao.visitDate, registro, "Data do atendimento"))) return null;
      await invocar<Chart>("guardar_evolucao", { nome: paraQuem, evolucao });
      depois();
      setDia(hojeLocal());
      return null;
    });

  const guardarEvolucao = () =>
    guardar({ visitDate: dia, ...form, amends: null }, "A evolução", () => setForm(SOAP_VAZIO));

  const guardarAdendo = (id: string) =>
    guardar(
      { visitDate: dia, subjective: textoDoAdendo, objective: "", assessment: "", plan: "", amends: id },
      "O adendo",
      () => {
        setCorrigindo(null);
        setTextoDoAdendo("");
      },
    );

  const trazerMedidas = () =>
    executar(NADA_PARA_TRAZER, async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      const resumo = await invocar<string | null>("resumo_da_consulta", { nome: paraQuem, data: null, sexo });
      if (resumo === null || emBranco(resumo)) return NADA_PARA_TRAZER;
      setForm((f) => ({ ...f, objective: acrescentarAoCampo(f.objective, resumo) }));
      return null;
    });

  const copiar = (id: string) =>
    executar("", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      const texto = await invocar<string | null>("evolucao_em_texto", { nome: paraQuem, id });
      if (texto === null) return null;
      await copiarTexto(texto);
      setCopiado(id);
      clearTimeout(relogioDoCopiado.current);
      relogioDoCopiado.current = setTimeout(() => setCopiado(null), DURACAO_DO_AVISO_MS);
      return null;
    });

  // "Corrigir" opens the addendum's box with the caret in it, ready for the text.
  const caixaDoAdendo = useRef<HTMLTextAreaElement>(null);
  const focarOAdendo = useRef(false);
  useEffect(() => {
    if (!focarOAdendo.current || corrigindo === null) return;
    focarOAdendo.current = false;
    caixaDoAdendo.current?.focus();
  }, [corrigindo]);
  const alternarCorrecao = (id: string) => {
    focarOAdendo.current = corrigindo !== id;
    setCorrigindo((c) => (c === id ? null : id));
  };

  const entradas = chart?.entries ?? [];
  const { todas, noPeriodo } = escolherEvolucoes(entradas, de, ate);
  const algumaFora = noPeriodo.length !== todas.length;
  const hoje = formatarDia(hojeLocal());
  const limparPeriodo = () => {
    setDe("");
    setAte("");
  };

  const camposDoPeriodo = (
    <>
      <label className="campo linha-retorno">
        Imprimir de
        <input type="date" value={de} onChange={(e) => setDe(e.target.value)} />
      </label>
      <label className="campo linha-retorno">
        até
        <input type="date" value={ate} onChange={(e) => setAte(e.target.value)} />
      </label>
      {algumaFora && (
        <button type="button" className="secundario" onClick={limparPeriodo}>
          Todos os atendimentos
        </button>
      )}
    </>
  );

  const acoes = !semNome && (
    <div className="acoes">
      <button type="button" className="secundario" onClick={trazerMedidas}>
        Trazer as medidas de hoje
      </button>
      {noPeriodo.length > 0 && (
        <button
          type="button"
          className="secundario"
          title="Sai com o cabeçalho da clínica e o espaço para assinar."
          disabled={!leitura.emDia}
          onClick={() => window.print()}
        >
          Imprimir prontuário
        </button>
      )}
      {!formularioVazio(form) && (
        <button type="button" onClick={guardarEvolucao}>
          Guardar evolução
        </button>
      )}
    </div>
  );

  return (
    // Says when what was kept for her has been read (and any offer is shown).
    <div className="colunas-empilhadas" data-rascunho={guardadoNoDisco.lido ? "lido" : undefined}>
      <Painel titulo="Nova evolução" acao={acoes} largo>
        <Aviso estado={estado} />
        {antesDeGuardar.dialogo}
        <p className="nota aviso-curto">{termo?.short ?? ""}</p>
        {erroDaLeitura && <p className="avisos">{erroDaLeitura}</p>}
        {semNome ? (
          <p className="pendente">{SEM_NOME_DO_PACIENTE}</p>
        ) : (
          <>
            {guardadoNoDisco.oferta && (
              <OfertaDoRascunho
                rascunho={guardadoNoDisco.oferta}
                aoRetomar={guardadoNoDisco.retomar}
                aoDescartar={guardadoNoDisco.descartar}
              />
            )}
            <label className="campo linha-retorno">
              Data do atendimento
              <input type="date" value={dia} onChange={(e) => setDia(e.target.value)} />
            </label>
            {CAMPOS_DO_SOAP.map(({ campo, rotulo, dica }) => (
              <label key={campo} className="campo">
                <span>
                  {rotulo} <small>· {dica}</small>
                </span>
                <textarea
                  rows={campo === "subjective" || campo === "objective" ? 4 : 3}
                  value={form[campo]}
                  onChange={(e) => {
                    const texto = e.target.value;
                    setForm((f) => ({ ...f, [campo]: texto }));
                  }}
                />
              </label>
            ))}
            <p className="nota">
              O que for guardado não se apaga nem se reescreve: correção entra como adendo, ao lado do texto
              original. Quem assina sai do cabeçalho das Configurações.
            </p>
            {todas.length > 0 && noPeriodo.length === 0 && (
              <>
                <p className="pendente">{NADA_NO_PERIODO}</p>
                <div className="escolha-datas">{camposDoPeriodo}</div>
              </>
            )}
          </>
        )}
      </Painel>
      {!semNome && noPeriodo.length > 0 && (
        <article className="laudo">
          <CabecalhoDoLaudo cabecalho={cabecalho} />
          <h2>Prontuário</h2>
          <p className="nota">
            {nome.trim()} · {contagemDeAtendimentos(noPeriodo.length, todas.length)} · impresso em {hoje}
          </p>
          <div className="do-laudo escolha-datas">{camposDoPeriodo}</div>
          {noPeriodo.map((evolucao) => (
            <section key={evolucao.id} className="secao-laudo evolucao">
              <h3>
                {quandoDaEvolucao(evolucao)}
                <span className="nota"> · {quemAssina(evolucao)}</span>
                <span className="nota so-no-papel"> · {nome.trim()}</span>
                <span className="do-laudo acoes-da-evolucao">
                  <button type="button" className="secundario" onClick={() => copiar(evolucao.id)}>
                    {copiado === evolucao.id ? "Copiado" : "Copiar"}
                  </button>
                  <button
                    type="button"
                    className="secundario"
                    title="O texto original fica; a correção entra como adendo."
                    onClick={() => alternarCorrecao(evolucao.id)}
                  >
                    Corrigir
                  </button>
                </span>
              </h3>
              <PartesDaEntrada entrada={evolucao} />
              {adendosDe(entradas, evolucao.id).map((adendo) => (
                <div key={adendo.id} className="adendo">
                  <p className="nota">
                    Adendo · {quandoDaEvolucao(adendo)} · {quemAssina(adendo)}
                  </p>
                  <PartesDaEntrada entrada={adendo} />
                </div>
              ))}
              {corrigindo === evolucao.id && (
                <div className="do-laudo">
                  <label className="campo">
                    Adendo a esta evolução
                    <textarea
                      ref={caixaDoAdendo}
                      rows={3}
                      placeholder="Onde se lê…, leia-se…"
                      value={textoDoAdendo}
                      onChange={(e) => setTextoDoAdendo(e.target.value)}
                    />
                  </label>
                  <div className="acoes">
                    <button
                      type="button"
                      disabled={emBranco(textoDoAdendo)}
                      onClick={() => guardarAdendo(evolucao.id)}
                    >
                      Guardar adendo
                    </button>
                    <button
                      type="button"
                      className="secundario"
                      onClick={() => {
                        setCorrigindo(null);
                        setTextoDoAdendo("");
                      }}
                    >
                      Cancelar
                    </button>
                  </div>
                </div>
              )}
            </section>
          ))}
          <section className="secao-laudo assinatura">
            <p className="linha-de-assinatura">{"\u00a0"}</p>
            <p>
              {cabecalho.clinician || "—"}
              {cabecalho.credential !== "" && ` · ${cabecalho.credential}`}
            </p>
            <p className="nota">Assinatura e carimbo · {hoje}</p>
          </section>
          {termo && <p className="nota-laudo">{termo.footer}</p>}
        </article>
      )}
    </div>
  );
}

// The note kept from before (the window closed, the page loaded again)
// with its texts, to take back into the form or let go.
function OfertaDoRascunho({
  rascunho,
  aoRetomar,
  aoDescartar,
}: {
  rascunho: RascunhoGuardado;
  aoRetomar: () => void;
  aoDescartar: () => void;
}) {
  const escrita = `${formatarDia(rascunho.writtenAt.slice(0, 10))} às ${rascunho.writtenAt.slice(11, 16)}`;
  const doDia = rascunho.visitDate !== rascunho.writtenAt.slice(0, 10);
  return (
    <div className="avisos rascunho-guardado" role="status">
      <p>
        <strong>Evolução não guardada</strong>, escrita em {escrita}
        {doDia && <>, do atendimento de {formatarDia(rascunho.visitDate)}</>}. O programa foi fechado, ou a página
        carregada de novo, antes de ela ser guardada.
      </p>
      {partesDoSoap(rascunho).map(({ rotulo, texto }) => (
        <p key={rotulo} className="parte-do-rascunho">
          <strong>{rotulo}:</strong> {texto}
        </p>
      ))}
      <div className="acoes">
        <button type="button" onClick={aoRetomar}>
          Retomar esta evolução
        </button>
        <button type="button" className="secundario" onClick={aoDescartar}>
          Descartar
        </button>
      </div>
    </div>
  );
}

function PartesDaEntrada({ entrada }: { entrada: Entry }) {
  return (
    <>
      {partesParaImprimir(entrada).map(({ rotulo, texto }) =>
        rotulo === null ? (
          <p key="texto">{texto}</p>
        ) : (
          <p key={rotulo}>
            <strong>{rotulo}:</strong> {texto}
          </p>
        ),
      )}
    </>
  );
}
