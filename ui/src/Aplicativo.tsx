import { Fragment, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type SetStateAction } from "react";

import { escutar, invocar, mensagemDoErro, paginaRecarregada } from "./bridge/bridge";
import type { Prefs, ReportHeader, Sexo } from "./bridge/types";
import { BarraDeAtualizacao } from "./contexts/ProvedorDeAtualizacao";
import { DialogoAindaEmConsulta } from "./contexts/DialogoAindaEmConsulta";
import { DialogoTrocaDePaciente } from "./contexts/DialogoTrocaDePaciente";
import {
  SECOES_SEM_DADOS_DO_PACIENTE,
  secaoTemDadosPreenchidos,
  temConversa,
  useGravacao,
  useTrocaDePaciente,
} from "./contexts/ProvedorDeGravacao";
import { PREFERENCIAS_PADRAO } from "./kit/constants";
import { duracaoEmTexto } from "./kit/dates";
import { ContextoDoPacienteAceito } from "./kit/accepted_patient";
import { useSexoDoPaciente } from "./kit/patient_sex";
import { ContextoDosRascunhos, criarRascunhos, type Rascunhos } from "./kit/drafts";
import { useEstadoDaChave } from "./kit/keyed_state";
import { mensagemNaSecao } from "./kit/patients_folder_reach";
import { abrirEndereco } from "./kit/opener";
import { definirAntesDeImprimir, depoisDasImpressoes, imprimindo } from "./kit/printing";
import { SecaoDeConfiguracoes } from "./sections/config/SecaoDeConfiguracoes";
import { SecaoDeDexa } from "./sections/dexa/SecaoDeDexa";
import { SecaoDeEvorix } from "./sections/evorix/SecaoDeEvorix";
import { SecaoDeFerro } from "./sections/ferro/SecaoDeFerro";
import { SecaoDeFicha } from "./sections/ficha/SecaoDeFicha";
import { SecaoDeFita } from "./sections/fita/SecaoDeFita";
import { SecaoDeFotos } from "./sections/fotos/SecaoDeFotos";
import { SecaoDeHistorico } from "./sections/historico/SecaoDeHistorico";
import { SecaoDeImc } from "./sections/imc/SecaoDeImc";
import { SecaoDeLaudo } from "./sections/laudo/SecaoDeLaudo";
import { esquecerORascunhoDaTela } from "./sections/prontuario/chart_draft";
import { SecaoDeProntuario } from "./sections/prontuario/SecaoDeProntuario";
import { SecaoDeRetornos } from "./sections/retornos/SecaoDeRetornos";
import { SecaoDeSangue } from "./sections/sangue/SecaoDeSangue";
import { dataEHora } from "./sections/tanita/bioimpedance_texts";
import { EVENTO_DE_CARTOES, SecaoDeBioimpedancia } from "./sections/tanita/SecaoDeBioimpedancia";
import { criarPesagensVistas, type PesagensVistas } from "./sections/tanita/shown_weighings";
import { pesagemPorGuardar, type LocalDoCartao, type PesagemEscolhida } from "./sections/tanita/types";
import { SecaoDeTranscricao } from "./sections/transcricao/SecaoDeTranscricao";
import { SecaoDeUltrassom } from "./sections/ultrassom/SecaoDeUltrassom";
import { SecaoDeVolume } from "./sections/volume/SecaoDeVolume";
import { AjudaDosAtalhos } from "./shell/AjudaDosAtalhos";
import { AvisoDaPastaDePacientes } from "./shell/AvisoDaPastaDePacientes";
import { NotaDaNuvem } from "./shell/NotaDaNuvem";
import { PAGINA_DE_RECOMENDADOS, rotuloDaSecao, SECOES, type IdDaSecao } from "./shell/sections";
import { dicaDaSecao, rotuloDoAtalho, useAtalhos } from "./shell/shortcuts";
import { CampoDoPaciente } from "./widgets/CampoDoPaciente";
import { haPerguntaAberta, useCamadasAbertas } from "./widgets/dialog_keys";
import { FaltaHoje } from "./widgets/FaltaHoje";

export const DURACAO_DO_RECADO_MS = 3000;
export const SEM_LAUDO = "Esta seção não tem laudo para imprimir.";
export const PAGINA_RECARREGADA =
  "A página do Quorlane Tools parou e foi carregada de novo. O que estava digitado e ainda não tinha sido " +
  "guardado se perdeu, menos a evolução do Prontuário, que ele oferece de volta para o mesmo paciente: confira a " +
  "seção antes de continuar. O que já estava guardado continua na pasta do paciente.";

// The shell: the patient header, the section bar and the section shown.
// Everything the sections share lives here; nothing of it is stored. It is
// mounted only once the terms of use stand accepted (PortaDoTermo).
export function Aplicativo() {
  const [nome, setNome] = useState("");
  const [secao, setSecao] = useState<IdDaSecao>("tanita");
  const [prefs, setPrefs] = useState<Prefs>(PREFERENCIAS_PADRAO);
  const [versaoDaPasta, setVersaoDaPasta] = useState(0);
  const [ajudaAberta, setAjudaAberta] = useState(false);
  const [recado, setRecado] = useState<string | null>(null);
  const [deHoje, setDeHoje] = useState<string | null>(null);
  // Said until the clinician closes it: a moment's notice could go unseen.
  const [recarregada, setRecarregada] = useState(paginaRecarregada);
  const campo = useRef<HTMLInputElement>(null);
  const conteudo = useRef<HTMLElement>(null);
  const gravacao = useGravacao();
  // What was typed in the sections for the accepted patient, kept while
  // they come and go; a new keeper for another patient.
  const rascunhosAtuais = useRef<Rascunhos | null>(null);
  // A weighing the clinician picked on the card for the accepted person and
  // did not store is work done for her, as text typed is, wherever the
  // question comes; once stored, or once another person is accepted, it is not.
  const pesagemAgora = useRef<PesagemEscolhida | null>(null);
  const pessoaAgora = useRef(0);
  const temRascunhos = useCallback(
    () =>
      (rascunhosAtuais.current?.temAlgum() ?? false) ||
      pesagemPorGuardar(pesagemAgora.current, pessoaAgora.current) !== null,
    [],
  );
  const troca = useTrocaDePaciente(nome, secao, campo, temRascunhos, setNome);
  pessoaAgora.current = troca.pessoa;
  const rascunhos = useMemo(() => criarRascunhos(), [troca.identidade]);
  rascunhosAtuais.current = rascunhos;
  const pacienteAceito = useMemo(
    () => ({ identidade: troca.identidade, pessoa: troca.pessoa, aceito: troca.aceito, confirmar: troca.confirmar }),
    [troca.identidade, troca.pessoa, troca.aceito, troca.confirmar],
  );
  // The header's sex is the accepted patient's own (useSexoDoPaciente): a
  // weighing shown on the card for nobody or for the patient before never
  // decides her ratings.
  const [sexo, setSexo, escolherSexo, controlesDoSexo, sexoEscolhido] = useSexoDoPaciente(
    troca.aceito === "" ? null : troca.pessoa,
    troca.aceito,
    nome.trim(),
  );
  const sexoDaPesagem = useCallback((s: Sexo) => setSexo(s), [setSexo]);

  // A print of the section shown goes out only once the typed name stands
  // accepted (the recall list and the settings print nothing of a patient).
  const secaoAgora = useRef(secao);
  secaoAgora.current = secao;
  const { confirmar } = troca;
  useEffect(
    () =>
      definirAntesDeImprimir(async () =>
        SECOES_SEM_DADOS_DO_PACIENTE.includes(secaoAgora.current) ? true : (await confirmar()) !== null,
      ),
    [confirmar],
  );
  // The weighing shown in the bioimpedance section, kept while the section
  // comes and goes; another patient accepted forgets it, and so does its
  // card leaving the drives, whichever section is shown.
  const [pesagem, escolherPesagem] = useEstadoDaChave<PesagemEscolhida | null>(String(troca.identidade), null);
  pesagemAgora.current = pesagem;
  // Which patients each weighing was on the screen for, the whole run long.
  const [pesagensVistas] = useState(criarPesagensVistas);
  const pesagemNaoGuardada = pesagemPorGuardar(pesagem, troca.pessoa);
  useEffect(
    () =>
      escutar<LocalDoCartao[]>(EVENTO_DE_CARTOES, (lista) =>
        escolherPesagem((p) => (p && !lista.some((c) => c.dataDir === p.dataDir) ? null : p)),
      ),
    [escolherPesagem],
  );

  useEffect(() => {
    let atual = true;
    invocar<Prefs>("ler_preferencias").then(
      (p) => {
        if (atual) setPrefs(p);
      },
      (e: unknown) => console.error("preferências:", mensagemDoErro(e)),
    );
    return () => {
      atual = false;
    };
  }, []);

  useEffect(() => {
    let atual = true;
    invocar<string | null>("paciente_de_hoje").then(
      (n) => {
        if (atual) setDeHoje(typeof n === "string" ? n : null);
      },
      () => {
        if (atual) setDeHoje(null);
      },
    );
    return () => {
      atual = false;
    };
  }, [versaoDaPasta]);

  // Each notice goes 3 s after it was set, taking whichever notice shows then.
  const relogios = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pendentes = relogios.current;
    return () => {
      for (const r of pendentes) clearTimeout(r);
      pendentes.clear();
    };
  }, []);
  const avisar = useCallback((texto: string) => {
    setRecado(texto);
    const relogio = setTimeout(() => {
      relogios.current.delete(relogio);
      setRecado(null);
    }, DURACAO_DO_RECADO_MS);
    relogios.current.add(relogio);
  }, []);

  const abrirPasta = () => {
    invocar("abrir_pasta", { nome }).catch((e: unknown) => avisar(mensagemNaSecao(e)));
  };
  const imprimir = () => {
    if (document.querySelector(".laudo")) window.print();
    else avisar(SEM_LAUDO);
  };
  const recomendados = () => {
    abrirEndereco(PAGINA_DE_RECOMENDADOS).catch(() => avisar(`Abra ${PAGINA_DE_RECOMENDADOS} no navegador.`));
  };
  // The patients folder back within reach: the patient list is read anew.
  const lerAPastaDeNovo = useCallback(() => setVersaoDaPasta((v) => v + 1), []);
  // Saved preferences reach every section at once; the folder may have moved.
  const mudarPrefs = useCallback((p: Prefs) => {
    setPrefs(p);
    setVersaoDaPasta((v) => v + 1);
  }, []);

  // A print under way is drawn from the page as it is: the section it
  // prints stays on screen until the print is done.
  const irPara = useCallback((s: IdDaSecao) => {
    if (imprimindo()) void depoisDasImpressoes().then(() => setSecao(s));
    else setSecao(s);
  }, []);
  const irParaProntuario = useCallback(() => irPara("prontuario"), [irPara]);

  // The content area scrolls by itself: a section opens at its top, not
  // where the previous one was left.
  useLayoutEffect(() => {
    if (conteudo.current) conteudo.current.scrollTop = 0;
  }, [secao]);

  // The help never opens over a question, and a question that opens while
  // it shows takes its place: what holds the keyboard is what is on top.
  const perguntaAberta = useCamadasAbertas().some((c) => !c.ajuda);
  useEffect(() => {
    if (perguntaAberta) setAjudaAberta(false);
  }, [perguntaAberta]);
  const alternarAjuda = () => {
    if (!haPerguntaAberta()) setAjudaAberta((a) => !a);
  };

  useAtalhos({
    secao,
    irPara,
    alternarAjuda,
    fecharAjuda: () => setAjudaAberta(false),
    irParaNome: () => {
      campo.current?.focus();
      campo.current?.select();
    },
    abrirPasta,
    imprimir,
  });

  const emBranco = nome.trim() === "";
  const atalhoDaPasta = rotuloDoAtalho("O");
  return (
    <div className="app">
      <header className="paciente">
        <CampoDoPaciente
          nome={nome}
          aoMudar={setNome}
          versaoDaPasta={versaoDaPasta}
          campo={campo}
          aoAssentar={troca.assentar}
        />
        <NotaDaNuvem nome={nome} />
        <FaltaHoje nome={nome} />
        <button
          type="button"
          className="secundario"
          title={
            emBranco
              ? `Abre a pasta de pacientes no sistema (${atalhoDaPasta}).`
              : `Abre a pasta do paciente no sistema (${atalhoDaPasta}). Cria a pasta se ainda não existir.`
          }
          onClick={abrirPasta}
        >
          {emBranco ? "Abrir pasta de pacientes" : "Abrir pasta"}
        </button>
        {deHoje !== null && deHoje !== nome && (
          <button
            type="button"
            className="secundario retomar"
            title="Exame guardado hoje neste paciente."
            // Chosen as from the list: settled at once, so what is typed next
            // is hers, never asked about as a change of patient.
            onClick={() => {
              setNome(deHoje);
              troca.assentar(deHoje);
            }}
          >
            Retomar {deHoje}
          </button>
        )}
        <fieldset className="sexo">
          <legend>Sexo</legend>
          {(
            [
              ["female", "Feminino"],
              ["male", "Masculino"],
            ] as const
          ).map(([valor, rotulo]) => (
            <label key={valor}>
              <input
                type="radio"
                name="sexo"
                value={valor}
                checked={sexo === valor}
                onChange={() => escolherSexo(valor)}
                // The start's "Feminino" shows checked, yet it is no one's
                // choice until clicked: a click on it counts too.
                onClick={() => escolherSexo(valor)}
              />
              {rotulo}
            </label>
          ))}
        </fieldset>
      </header>
      <nav className="secoes">
        <div className="marca">
          <img src="/icone.png" width={26} height={26} alt="" />
          <span>Quorlane Tools</span>
        </div>
        {SECOES.map((s, i) => (
          <button
            key={s.id}
            type="button"
            className={s.id === secao ? "ativa" : undefined}
            title={dicaDaSecao(s.id)}
            onClick={() => irPara(s.id)}
          >
            <span className="rotulo-da-secao" data-rotulo={s.rotulo}>
              {s.rotulo}
            </span>
            {i < 9 && <kbd>{i + 1}</kbd>}
          </button>
        ))}
        {gravacao.gravando && secao !== "transcricao" && (
          <button type="button" className="gravando-agora" onClick={() => irPara("transcricao")}>
            ● Gravando {duracaoEmTexto(gravacao.segundos)}
          </button>
        )}
        {!gravacao.gravando && gravacao.paradaSozinha && secao !== "transcricao" && (
          <button
            type="button"
            className="gravando-agora parada"
            title={gravacao.paradaSozinha}
            onClick={() => irPara("transcricao")}
          >
            ■ Gravação parou sozinha
          </button>
        )}
        <button type="button" className="ajuda" onClick={alternarAjuda}>
          Atalhos <kbd>?</kbd>
        </button>
        <button
          type="button"
          className="recomendados"
          title="Equipamentos e livros recomendados pelo autor do programa. Abre no navegador."
          onClick={recomendados}
        >
          Recomendados <span aria-hidden="true">↗</span>
        </button>
        <BarraDeAtualizacao />
      </nav>
      <main className="conteudo" ref={conteudo} data-paciente={troca.aceito}>
        {recarregada && (
          <div className="avisos pagina-recarregada" role="alert">
            <p>{PAGINA_RECARREGADA}</p>
            <button type="button" className="secundario" onClick={() => setRecarregada(false)}>
              Entendi
            </button>
          </div>
        )}
        <AvisoDaPastaDePacientes aoVoltar={lerAPastaDeNovo} />
        <h1 className="titulo-secao">{rotuloDaSecao(secao)}</h1>
        <Fragment key={secao === "fotos" ? `${troca.versao}-${versaoDaPasta}` : troca.versao}>
          <ContextoDoPacienteAceito.Provider value={pacienteAceito}>
            <ContextoDosRascunhos.Provider value={rascunhos}>
              <AreaDaSecao
                secao={secao}
                nome={nome}
                sexo={sexo}
                cabecalho={prefs.reportHeader}
                aoDetectarSexo={sexoDaPesagem}
                sexoEscolhido={sexoEscolhido}
                aoGuardarPesagemDuvidosa={controlesDoSexo.naoLerMaisDoHistorico}
                aoIrParaProntuario={irParaProntuario}
                aoMudarPrefs={mudarPrefs}
                pesagem={pesagem}
                aoEscolherPesagem={escolherPesagem}
                pesagensVistas={pesagensVistas}
              />
            </ContextoDosRascunhos.Provider>
          </ContextoDoPacienteAceito.Provider>
        </Fragment>
      </main>
      {gravacao.perguntaDeTempo !== null && gravacao.gravando && (
        <DialogoAindaEmConsulta
          minutos={gravacao.perguntaDeTempo}
          aoContinuar={gravacao.continuarConsulta}
          aoParar={() => void gravacao.parar()}
        />
      )}
      {troca.pendente && (
        <DialogoTrocaDePaciente
          de={troca.pendente.de}
          para={troca.pendente.para}
          gravando={gravacao.gravando}
          pesagem={
            pesagemNaoGuardada &&
            `a pesagem de ${dataEHora(pesagemNaoGuardada.measuredAt)} do slot ${pesagemNaoGuardada.slot}`
          }
          temOutrosDados={() =>
            temConversa(gravacao) || rascunhos.temAlgum() || secaoTemDadosPreenchidos(secao)
          }
          digitadoDepois={troca.pendente.digitadoDepois}
          aoLimpar={() => {
            // What is cleared from the screen is not kept on disk either.
            esquecerORascunhoDaTela(rascunhos);
            troca.limpar();
          }}
          aoManter={() => {
            controlesDoSexo.levarEscolhaDoClinico();
            troca.manter();
          }}
          aoVoltar={() => {
            troca.voltar();
            campo.current?.focus();
          }}
        />
      )}
      {ajudaAberta && !perguntaAberta && <AjudaDosAtalhos aoFechar={() => setAjudaAberta(false)} />}
      {recado && <p className="recado">{recado}</p>}
    </div>
  );
}

// The section shown, with the properties the section table gives it.
interface PropsDaArea {
  secao: IdDaSecao;
  nome: string;
  sexo: Sexo | null;
  cabecalho: ReportHeader;
  aoDetectarSexo: (s: Sexo) => void;
  sexoEscolhido: Sexo | null;
  aoGuardarPesagemDuvidosa: () => void;
  aoIrParaProntuario: () => void;
  aoMudarPrefs: (p: Prefs) => void;
  pesagem: PesagemEscolhida | null;
  aoEscolherPesagem: (p: SetStateAction<PesagemEscolhida | null>) => void;
  pesagensVistas: PesagensVistas;
}

function AreaDaSecao({
  secao,
  nome,
  sexo,
  cabecalho,
  aoDetectarSexo,
  sexoEscolhido,
  aoGuardarPesagemDuvidosa,
  aoIrParaProntuario,
  aoMudarPrefs,
  pesagem,
  aoEscolherPesagem,
  pesagensVistas,
}: PropsDaArea) {
  switch (secao) {
    case "tanita":
      return (
        <SecaoDeBioimpedancia
          nome={nome}
          aoDetectarSexo={aoDetectarSexo}
          sexoEscolhido={sexoEscolhido}
          aoGuardarPesagemDuvidosa={aoGuardarPesagemDuvidosa}
          cabecalho={cabecalho}
          pesagem={pesagem}
          aoEscolherPesagem={aoEscolherPesagem}
          pesagensVistas={pesagensVistas}
        />
      );
    case "historico":
      return <SecaoDeHistorico nome={nome} cabecalho={cabecalho} />;
    case "ficha":
      return <SecaoDeFicha nome={nome} cabecalho={cabecalho} />;
    case "laudo":
      return <SecaoDeLaudo nome={nome} cabecalho={cabecalho} sexo={sexo} />;
    case "prontuario":
      return <SecaoDeProntuario nome={nome} cabecalho={cabecalho} sexo={sexo} />;
    case "evorix":
      return <SecaoDeEvorix nome={nome} />;
    case "imc":
      return <SecaoDeImc sexo={sexo} nome={nome} />;
    case "fita":
      return <SecaoDeFita sexo={sexo} nome={nome} />;
    case "volume":
      return <SecaoDeVolume nome={nome} />;
    case "dexa":
      return <SecaoDeDexa nome={nome} />;
    case "ultrassom":
      return <SecaoDeUltrassom nome={nome} />;
    case "sangue":
      return <SecaoDeSangue nome={nome} sexo={sexo} />;
    case "fotos":
      return <SecaoDeFotos nome={nome} />;
    case "ferro":
      return <SecaoDeFerro nome={nome} cabecalho={cabecalho} sexo={sexo} />;
    case "transcricao":
      return <SecaoDeTranscricao nome={nome} aoIrParaProntuario={aoIrParaProntuario} />;
    case "retornos":
      return <SecaoDeRetornos cabecalho={cabecalho} />;
    case "config":
      return <SecaoDeConfiguracoes aoMudarPrefs={aoMudarPrefs} />;
  }
}
